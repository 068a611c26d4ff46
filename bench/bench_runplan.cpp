#include "paired_p.h"
#include "plans_p.h"

#include <QJsonDocument>

using namespace davad;

namespace {

// Building a plan against writing its configurations out as JSON.
void BM_BuildRunPlanVsToJson(benchmark::State& state) {
  const bench::PlanCase& plan = bench::planCases[state.range(0)];
  state.SetLabel(plan.name);
  const Profile profile = bench::realityProfile();
  const AppSettings settings = bench::planSettings(plan);
  const GenEnv env = bench::connectionEnv();
  const RunPlan built = buildRunPlan(profile, settings, env);
  bench::runPaired(
      state, [&] { benchmark::DoNotOptimize(buildRunPlan(profile, settings, env)); },
      [&] {
        for (const CoreProcessSpec& process : built.processes)
          benchmark::DoNotOptimize(QJsonDocument(process.config).toJson(QJsonDocument::Compact));
      });
  state.counters["processes"] = double(built.processes.size());
}
BENCHMARK(BM_BuildRunPlanVsToJson)->DenseRange(0, std::size(bench::planCases) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
