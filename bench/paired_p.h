#pragma once

// Times a product path against its floor in the same loop: each iteration runs
// both, in alternating order, and the reported "ratio" is the median of the
// per-iteration ratios, so that load on the machine cancels out. Times are the
// thread's CPU time unless the process's (work handed to Qt's threads counts
// too) or the wall clock is asked for: on a shared machine, waiting for the
// core is no one's cost, but a latency is all waiting.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <vector>

namespace davad::bench {

enum class Clock { ThreadCpu, ProcessCpu, Wall };

// The value below which `share` (0 to 1) of `values` lie.
inline double percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0.0;
  const auto at = std::min(values.size() - 1, std::size_t(double(values.size()) * share));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
  return values[at];
}

inline double median(std::vector<double> values) {
  return percentile(std::move(values), 0.5);
}

// "product_us" and "floor_us" are the medians of each side, "extra_us" the
// median of the per-iteration differences; "product_p90_us" and
// "product_max_us" show the product's slow iterations.
template <typename Product, typename Floor>
void runPaired(benchmark::State& state, Product&& product, Floor&& floor, Clock clock = Clock::ThreadCpu) {
  const auto now = [clock] {
    timespec time{};
    clock_gettime(clock == Clock::Wall         ? CLOCK_MONOTONIC
                  : clock == Clock::ProcessCpu ? CLOCK_PROCESS_CPUTIME_ID
                                               : CLOCK_THREAD_CPUTIME_ID,
                  &time);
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
  std::vector<double> differences;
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
    differences.push_back(productTime - floorTime);
  }
  state.counters["ratio"] = median(ratios);
  state.counters["product_us"] = median(productTimes);
  state.counters["floor_us"] = median(floorTimes);
  state.counters["extra_us"] = median(differences);
  state.counters["product_p90_us"] = percentile(productTimes, 0.9);
  state.counters["product_max_us"] =
      productTimes.empty() ? 0.0 : *std::max_element(productTimes.begin(), productTimes.end());
}

// The same work at two sizes, paired: "exponent" is k in time ~ size^k, from
// the median ratio of the larger size's time over the smaller's.
template <typename Work>
void runGrowth(benchmark::State& state, double smallSize, double largeSize, Work&& work) {
  runPaired(
      state, [&] { work(largeSize); }, [&] { work(smallSize); });
  state.counters["exponent"] = std::log(state.counters["ratio"].value) / std::log(largeSize / smallSize);
  state.counters["small"] = smallSize;
  state.counters["large"] = largeSize;
}

}  // namespace davad::bench
