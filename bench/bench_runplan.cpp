#include "paired_p.h"
#include "plans_p.h"

#include <QJsonDocument>

#include <string>
#include <string_view>

using namespace davad;

namespace {

// Building a plan against writing its configurations out as JSON; with the
// user's own rules, and with few rules as the second row.
void BM_BuildRunPlanVsToJson(benchmark::State& state) {
  const bench::PlanCase& plan = bench::planCases[state.range(0)];
  const auto rules = bench::Rules(state.range(1));
  state.SetLabel(std::string(plan.name) + (rules == bench::Rules::User ? ", user's rules" : ", few rules"));
  const Profile profile = bench::realityProfile();
  const AppSettings settings = bench::planSettings(plan, rules);
  const GenEnv env = bench::connectionEnv();
  const RunPlan built = buildRunPlan(profile, settings, env);
  bench::runPaired(
      state, [&] { benchmark::DoNotOptimize(buildRunPlan(profile, settings, env)); },
      [&] {
        for (const CoreProcessSpec& process : built.processes)
          benchmark::DoNotOptimize(QJsonDocument(process.config).toJson(QJsonDocument::Compact));
      });
  state.counters["processes"] = double(built.processes.size());
  if (std::string_view(plan.name) == "xray tun")
    state.counters["goal_ratio"] = 2.5;
}
BENCHMARK(BM_BuildRunPlanVsToJson)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(bench::planCases) - 1, 1),
                   {int(bench::Rules::User), int(bench::Rules::Few)}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
