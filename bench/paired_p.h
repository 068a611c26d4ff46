#pragma once

// Times a product path against its floor in the same loop: each iteration runs
// both, in alternating order, and the reported "ratio" is the median of the
// per-iteration ratios, so that load on the machine cancels out. Times are the
// thread's CPU time: on a shared machine, waiting for the core is no one's cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace davad::bench {

template <typename Product, typename Floor>
void runPaired(benchmark::State& state, Product&& product, Floor&& floor) {
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e6 + double(time.tv_nsec) / 1e3;
  };
  const auto timed = [&](auto&& work) {
    const double start = now();
    work();
    return now() - start;
  };
  std::vector<double> ratios;
  std::vector<double> productTimes;
  std::vector<double> floorTimes;
  bool productFirst = true;
  for (auto _ : state) {
    double productTime = 0;
    double floorTime = 0;
    if (productFirst) {
      productTime = timed(product);
      floorTime = timed(floor);
    } else {
      floorTime = timed(floor);
      productTime = timed(product);
    }
    productFirst = !productFirst;
    ratios.push_back(productTime / floorTime);
    productTimes.push_back(productTime);
    floorTimes.push_back(floorTime);
  }
  const auto median = [](std::vector<double>& values) {
    if (values.empty())
      return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["product_us"] = median(productTimes);
  state.counters["floor_us"] = median(floorTimes);
}

}  // namespace davad::bench
