#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstring>
#include <vector>

#include "childreport_p.h"
#include "clientfolder_p.h"
#include "paired_p.h"
#include "storefill_p.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/startup.h"

// Start-up of the whole client against its baseline, a bare QApplication with
// one empty window in a program that links Qt Widgets only
// (startup_bare_window), both started as child processes in the same way;
// and the client's memory once its window was destroyed in the tray against
// the same bare window's, shown. Every ratio here is over that bare window.
// The client children are this program.

namespace {

enum class ChildMode { None, ClientShow, ClientIdle };

ChildMode g_mode = ChildMode::None;
QString g_program;

// In a client child: hides the window to the tray, fires the idle clean-up and
// reports the memory once the window is gone.
void reportIdleMemory(davad::ui::MainWindow* window) {
  window->hideToTray();
  auto* idle = qApp->findChild<QTimer*>(QStringLiteral("idleCleanUp"));
  if (!idle) {
    davad::bench::writeLine("rss -1");
    QCoreApplication::exit(1);
    return;
  }
  QMetaObject::invokeMethod(idle, "timeout");
  // Measured once the window is gone and the freed heap handed back: the
  // clean-up asked for that right after the window's destruction, before this.
  QObject::connect(window, &QObject::destroyed, qApp, [] {
    QTimer::singleShot(0, qApp, [] {
      davad::bench::writeMemory();
      QCoreApplication::quit();
    });
  });
}

void watchFirstShow() {
  if (g_mode == ChildMode::None)
    return;
  qApp->installEventFilter(new davad::bench::FirstShow(
      [](QWidget* widget) {
        if (g_mode == ChildMode::ClientIdle) {
          auto* window = qobject_cast<davad::ui::MainWindow*>(widget);
          QTimer::singleShot(0, qApp, [window] { reportIdleMemory(window); });
        } else {
          QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
      },
      qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstShow)

struct Child {
  double msToShown = -1;
  QByteArray output;

  double pageFaults() const {
    const qsizetype at = output.indexOf("shown ");
    return at < 0 ? -1 : output.mid(at + 6).split('\n').first().toDouble();
  }
};

// Which store the client children find.
enum class Store { Empty, Mixed, VlessOnly };

const char* storeName(Store store) {
  switch (store) {
    case Store::Empty:
      return "empty store";
    case Store::Mixed:
      return "10,000 servers of six kinds";
    case Store::VlessOnly:
      return "10,000 VLESS servers";
  }
  return "";
}

// Child programs: the client (this program in a child mode) and the bare window.
class ChildRunner {
 public:
  // The children inherit the folder's environment.
  explicit ChildRunner(Store store = Store::Empty) : m_env(QProcessEnvironment::systemEnvironment()) {
    if (store == Store::Mixed)
      m_folder.writeStore(davad::bench::mixedStoreOf(10000));
    else if (store == Store::VlessOnly)
      m_folder.writeStore(davad::bench::storeOf(10000));
    // Both programs draw on the display there is, else offscreen.
    if (!m_env.contains(QStringLiteral("DISPLAY")) && !m_env.contains(QStringLiteral("QT_QPA_PLATFORM")))
      m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  Child client(const char* mode) { return run(g_program, mode); }
  Child bare(bool idle = false) { return run(QStringLiteral(DAVAD_BARE_WINDOW), idle ? "--idle" : nullptr); }

 private:
  Child run(const QString& program, const char* mode) {
    QProcess process;
    process.setProcessEnvironment(m_env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, mode ? QStringList{QString::fromLatin1(mode)} : QStringList{});
    Child child;
    while (process.waitForReadyRead(30000)) {
      child.output += process.readAllStandardOutput();
      if (child.msToShown < 0 && child.output.contains("shown"))
        child.msToShown = double(clock.nsecsElapsed()) / 1e6;
    }
    process.waitForFinished(30000);
    child.output += process.readAllStandardOutput();
    return child;
  }

  davad::bench::ClientFolder m_folder;
  QProcessEnvironment m_env;
};

using davad::bench::median;

// "ratio" is the client's time to its first window over the bare window's.
void BM_StartToFirstWindow(benchmark::State& state) {
  const auto store = Store(state.range(0));
  ChildRunner runner(store);
  runner.client("--child-client-show");  // the first start writes the store and the settings
  std::vector<double> ratios;
  std::vector<double> client;
  std::vector<double> bare;
  std::vector<double> clientFaults;
  std::vector<double> bareFaults;
  bool clientFirst = true;
  for (auto _ : state) {
    const Child a = clientFirst ? runner.client("--child-client-show") : runner.bare();
    const Child b = clientFirst ? runner.bare() : runner.client("--child-client-show");
    const Child& c = clientFirst ? a : b;
    const Child& f = clientFirst ? b : a;
    clientFirst = !clientFirst;
    if (c.msToShown < 0 || f.msToShown <= 0) {
      state.SkipWithError("a child showed no window");
      return;
    }
    ratios.push_back(c.msToShown / f.msToShown);
    client.push_back(c.msToShown);
    bare.push_back(f.msToShown);
    clientFaults.push_back(c.pageFaults());
    bareFaults.push_back(f.pageFaults());
  }
  state.SetLabel(std::string(storeName(store)) + "; baseline: bare window, Qt Widgets only");
  state.counters["ratio"] = median(ratios);
  state.counters["client_ms"] = median(client);
  state.counters["bare_ms"] = median(bare);
  state.counters["client_page_faults"] = median(clientFaults);
  state.counters["bare_page_faults"] = median(bareFaults);
  state.counters["goal_ratio"] = store == Store::Empty ? 2 : 3;
}
BENCHMARK(BM_StartToFirstWindow)
    ->Arg(int(Store::Empty))
    ->Arg(int(Store::Mixed))
    ->Arg(int(Store::VlessOnly))
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct Memory {
  double residentKb = -1;
  double anonymousKb = -1;
};

Memory memoryOf(const Child& child) {
  const qsizetype at = child.output.indexOf("rss ");
  if (at < 0)
    return {};
  const QList<QByteArray> fields = child.output.mid(at).split('\n').first().split(' ');
  return {fields.value(1).toDouble(), fields.value(3).toDouble()};
}

// Memory of the client in the tray once the idle clean-up destroyed the
// window, with an empty store and with 10,000 mixed servers, against the bare
// window shown. "ratio" is the empty client's resident memory over the bare
// window's, "ratio_10000" the full client's; "anon_ratio" the empty client's
// private (anonymous) memory over the bare window's, which leaves out the
// pages of the shared libraries each maps; "kb_per_server" the growth of
// private memory per server.
void BM_IdleResidentMemory(benchmark::State& state) {
  constexpr int servers = 10000;
  ChildRunner empty;
  ChildRunner full(Store::Mixed);
  std::vector<double> bare;
  std::vector<double> client;
  std::vector<double> bareAnonymous;
  std::vector<double> clientAnonymous;
  std::vector<double> ratios;
  std::vector<double> fullRatios;
  std::vector<double> anonymousRatios;
  std::vector<double> perServer;
  for (auto _ : state) {
    const Memory b = memoryOf(empty.bare(true));
    const Memory e = memoryOf(empty.client("--child-client-idle"));
    const Memory f = memoryOf(full.client("--child-client-idle"));
    if (b.residentKb <= 0 || b.anonymousKb <= 0 || e.residentKb <= 0 || f.anonymousKb <= 0) {
      state.SkipWithError("a child reported no memory");
      return;
    }
    bare.push_back(b.residentKb / 1024);
    client.push_back(e.residentKb / 1024);
    bareAnonymous.push_back(b.anonymousKb / 1024);
    clientAnonymous.push_back(e.anonymousKb / 1024);
    ratios.push_back(e.residentKb / b.residentKb);
    fullRatios.push_back(f.residentKb / b.residentKb);
    anonymousRatios.push_back(e.anonymousKb / b.anonymousKb);
    perServer.push_back((f.anonymousKb - e.anonymousKb) / servers);
  }
  state.SetLabel("baseline of every ratio: bare window, Qt Widgets only");
  state.counters["bare_mb"] = median(bare);
  state.counters["client_mb"] = median(client);
  state.counters["bare_anon_mb"] = median(bareAnonymous);
  state.counters["client_anon_mb"] = median(clientAnonymous);
  state.counters["ratio"] = median(ratios);
  state.counters["ratio_10000"] = median(fullRatios);
  state.counters["anon_ratio"] = median(anonymousRatios);
  state.counters["kb_per_server"] = median(perServer);
  state.counters["goal_ratio"] = 1.5;
  state.counters["goal_kb_per_server"] = 1.5;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto is = [&](const char* mode) { return argc > 1 && std::strcmp(argv[1], mode) == 0; };
  if (is("--child-client-show") || is("--child-client-idle")) {
    g_mode = is("--child-client-show") ? ChildMode::ClientShow : ChildMode::ClientIdle;
    return davad::ui::qMain(1, argv);
  }
  g_program = QString::fromLocal8Bit(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
