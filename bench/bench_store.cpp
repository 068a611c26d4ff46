// The store of many servers: its save and its load against Qt's JSON work on
// the same bytes, and how both grow with the number of servers and the length
// of their names (a growth exponent near 1 is linear). The servers are the
// mix of kinds users store; VLESS Reality servers alone, with names of a
// chosen length, are the second row.

#include "app/storedocument.h"
#include "paired_p.h"
#include "platform/protecteddata.h"
#include "platform/regularfile.h"
#include "storefill_p.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <limits>

using namespace davad;

namespace {

// Memory a run frees stays with the process for the next run. Left to
// itself, the allocator hands the large buffers of a 50,000-server store back
// at once and every later run pays the kernel for fresh pages again: on the
// loaded machine that cost alone made the growth look quadratic (exponent 2
// to 3 against 1.02 with the memory kept), while the store's own work grows
// linearly.
[[maybe_unused]] const bool memoryKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  return true;
}();

const QString& folder() {
  static QTemporaryDir dir;
  static const QString path = dir.path();
  return path;
}

void writeFile(const QString& name, const QByteArray& bytes) {
  QSaveFile file(folder() + u'/' + name);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(bytes);
    file.commit();
  }
}

QByteArray readFile(const QString& name) {
  QFile file(folder() + u'/' + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the controller's save does.
void save(const StoreDocument& document) {
  writeFile(QStringLiteral("store.dat"), platform::protectData(storeJson(document)));
}

// What the controller's load does with the store file's bytes.
qsizetype loadEnvelope(const QByteArray& envelope) {
  bool ok = false;
  const std::optional<StoreDocument> document = readStoreJson(platform::unprotectData(envelope, &ok));
  return document ? document->profiles.size() : -1;
}

// What the controller's load does; the file is the one `save` wrote.
qsizetype load() {
  const QString path = folder() + QStringLiteral("/store.dat");
  return loadEnvelope(
      platform::readRegularFile(path, std::numeric_limits<qint64>::max()).value_or(QByteArray()));
}

// A name length of 0 stands for the mixed store, whose names are as providers write them.
StoreDocument storeFor(int servers, int nameLength) {
  return nameLength == 0 ? bench::mixedStoreOf(servers) : bench::storeOf(servers, nameLength);
}

void counters(benchmark::State& state, int servers, int nameLength) {
  state.SetLabel(nameLength == 0 ? "mixed kinds" : "VLESS only");
  state.counters["servers"] = servers;
  if (nameLength > 0)
    state.counters["name_chars"] = nameLength;
  state.counters["store_mb"] = double(readFile(QStringLiteral("store.dat")).size()) / 1e6;
  state.counters["goal_ratio"] = 1.5;
}

// Save against Qt writing the same object and the same save-file write.
void StoreSave(benchmark::State& state) {
  const int servers = int(state.range(0));
  const int nameLength = int(state.range(1));
  const StoreDocument document = storeFor(servers, nameLength);
  const QJsonObject object = QJsonDocument::fromJson(storeJson(document)).object();
  bench::runPaired(
      state, [&] { save(document); },
      [&] { writeFile(QStringLiteral("floor.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)); });
  counters(state, servers, nameLength);
}
BENCHMARK(StoreSave)
    ->Args({10000, 0})
    ->Args({10000, 20})
    ->Args({10000, 256})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Load (read, unprotect, parse) against reading the plain JSON and Qt's parse.
void StoreLoad(benchmark::State& state) {
  const int servers = int(state.range(0));
  const int nameLength = int(state.range(1));
  const StoreDocument document = storeFor(servers, nameLength);
  save(document);
  writeFile(QStringLiteral("floor.json"), storeJson(document));
  qsizetype loaded = 0;
  bench::runPaired(
      state, [&] { loaded = load(); },
      [&] {
        const QJsonObject object = QJsonDocument::fromJson(readFile(QStringLiteral("floor.json"))).object();
        benchmark::DoNotOptimize(object);
      });
  if (loaded != servers)
    state.SkipWithError("the store did not load whole");
  counters(state, servers, nameLength);
}
BENCHMARK(StoreLoad)
    ->Args({10000, 0})
    ->Args({10000, 20})
    ->Args({10000, 256})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The growth benchmarks keep one store per size and time them in turn.
struct Sized {
  explicit Sized(int servers, int nameLength) : document(storeFor(servers, nameLength)) {
    save(document);
    envelope = readFile(QStringLiteral("store.dat"));
  }
  StoreDocument document;
  QByteArray envelope;
};

enum class Step { Save, Load };
enum class Dimension { Servers, NameLength };

// Arguments: the smaller and the larger size, in servers (the mixed store)
// or in the characters of each name (1,000 VLESS servers).
void StoreGrowth(benchmark::State& state, Step step, Dimension dimension) {
  const auto make = [&](int size) {
    return dimension == Dimension::Servers ? Sized(size, 0) : Sized(1000, size);
  };
  const Sized small = make(int(state.range(0)));
  const Sized large = make(int(state.range(1)));
  bench::runGrowth(state, double(state.range(0)), double(state.range(1)), [&](double size) {
    const Sized& store = size == double(state.range(0)) ? small : large;
    if (step == Step::Save)
      benchmark::DoNotOptimize(platform::protectData(storeJson(store.document)));
    else
      benchmark::DoNotOptimize(loadEnvelope(store.envelope));
  });
  state.counters["goal_exponent"] = 1.1;
}

BENCHMARK_CAPTURE(StoreGrowth, save_by_servers, Step::Save, Dimension::Servers)
    ->Args({10000, 20000})
    ->Args({10000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(StoreGrowth, load_by_servers, Step::Load, Dimension::Servers)
    ->Args({10000, 20000})
    ->Args({10000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(StoreGrowth, save_by_name_length, Step::Save, Dimension::NameLength)
    ->Args({100, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(StoreGrowth, load_by_name_length, Step::Load, Dimension::NameLength)
    ->Args({100, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

}  // namespace
