#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <vector>

#include "clientfolder_p.h"
#include "paired_p.h"
#include "storefill_p.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/startup.h"

// Start-up of the whole client against a bare QApplication with one empty
// window, both started as child processes of this program in the same way,
// with an empty store and with 10,000 servers, and the client's resident
// memory once its window was destroyed in the tray against the bare window's.
// A child prints "shown" and the page faults it took so far when its first
// window is on screen: on a virtual machine each fault of a fresh page can
// cost more than the work that touches it, so the count tells where time went.

namespace {

enum class ChildMode { None, Bare, BareIdle, ClientShow, ClientIdle };

ChildMode g_mode = ChildMode::None;
QString g_program;

void writeLine(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// "VmRSS" or "RssAnon" of /proc/self/status, in kB.
qint64 statusKb(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
  return -1;
}

void writeMemory() {
  writeLine("rss " + QByteArray::number(statusKb("VmRSS")) + " anon " +
            QByteArray::number(statusKb("RssAnon")));
}

// In a client child: hides the window to the tray, fires the idle clean-up and
// reports the memory once the window is gone.
void reportIdleMemory(davad::ui::MainWindow* window) {
  window->hideToTray();
  auto* idle = qApp->findChild<QTimer*>(QStringLiteral("idleCleanUp"));
  if (!idle) {
    writeLine("rss -1");
    QCoreApplication::exit(1);
    return;
  }
  QMetaObject::invokeMethod(idle, "timeout");
  // Measured once the window is gone and the working set trimmed: the clean-up
  // asked for the trim right after the window's destruction, before this.
  QObject::connect(window, &QObject::destroyed, qApp, [] {
    QTimer::singleShot(0, qApp, [] {
      writeMemory();
      QCoreApplication::quit();
    });
  });
}

class FirstShow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || m_done)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
      return false;
    m_done = true;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    writeLine("shown " + QByteArray::number(qint64(usage.ru_minflt + usage.ru_majflt)));
    if (g_mode == ChildMode::ClientIdle) {
      auto* window = qobject_cast<davad::ui::MainWindow*>(widget);
      QTimer::singleShot(0, qApp, [window] { reportIdleMemory(window); });
    } else if (g_mode == ChildMode::BareIdle) {
      QTimer::singleShot(0, qApp, [] {
        writeMemory();
        QCoreApplication::quit();
      });
    } else {
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }

 private:
  bool m_done = false;
};

void watchFirstShow() {
  if (g_mode != ChildMode::None)
    qApp->installEventFilter(new FirstShow(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstShow)

int runBare(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  QWidget window;
  window.resize(430, 800);
  window.show();
  return QApplication::exec();
}

struct Child {
  double msToShown = -1;
  QByteArray output;

  double pageFaults() const {
    const qsizetype at = output.indexOf("shown ");
    return at < 0 ? -1 : output.mid(at + 6).split('\n').first().toDouble();
  }
};

class ChildRunner {
 public:
  // The children inherit the folder's environment; the store holds `servers`.
  explicit ChildRunner(int servers = 0) : m_env(QProcessEnvironment::systemEnvironment()) {
    if (servers > 0)
      m_folder.writeStore(davad::bench::storeOf(servers));
    // Both programs draw on the display there is, else offscreen.
    if (!m_env.contains(QStringLiteral("DISPLAY")) && !m_env.contains(QStringLiteral("QT_QPA_PLATFORM")))
      m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  Child run(const char* mode) {
    QProcess process;
    process.setProcessEnvironment(m_env);
    QElapsedTimer clock;
    clock.start();
    process.start(g_program, {QString::fromLatin1(mode)});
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

 private:
  davad::bench::ClientFolder m_folder;
  QProcessEnvironment m_env;
};

using davad::bench::median;

// "ratio" is the client's time to its first window over the bare program's;
// the argument is the number of servers in the store.
void BM_StartToFirstWindow(benchmark::State& state) {
  ChildRunner runner(int(state.range(0)));
  runner.run("--child-client-show");  // the first start writes the store and the settings
  std::vector<double> ratios;
  std::vector<double> client;
  std::vector<double> bare;
  std::vector<double> clientFaults;
  std::vector<double> bareFaults;
  bool clientFirst = true;
  for (auto _ : state) {
    const Child a = runner.run(clientFirst ? "--child-client-show" : "--child-bare");
    const Child b = runner.run(clientFirst ? "--child-bare" : "--child-client-show");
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
  state.counters["ratio"] = median(ratios);
  state.counters["client_ms"] = median(client);
  state.counters["bare_ms"] = median(bare);
  state.counters["client_page_faults"] = median(clientFaults);
  state.counters["bare_page_faults"] = median(bareFaults);
  state.counters["servers"] = double(state.range(0));
  state.counters["goal_ratio"] = state.range(0) > 0 ? 3 : 2;
}
BENCHMARK(BM_StartToFirstWindow)
    ->Arg(0)
    ->Arg(10000)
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

// Resident memory of the client in the tray once the idle clean-up destroyed
// the window, with an empty store and with 10,000 servers, against the bare
// program with its window shown. "ratio" is the empty client's over the bare
// program's; "kb_per_server" the growth of anonymous memory per server.
void BM_IdleResidentMemory(benchmark::State& state) {
  constexpr int servers = 10000;
  ChildRunner empty;
  ChildRunner full(servers);
  std::vector<double> bare;
  std::vector<double> client;
  std::vector<double> ratios;
  std::vector<double> perServer;
  for (auto _ : state) {
    const Memory b = memoryOf(empty.run("--child-bare-idle"));
    const Memory e = memoryOf(empty.run("--child-client-idle"));
    const Memory f = memoryOf(full.run("--child-client-idle"));
    if (b.residentKb <= 0 || e.residentKb <= 0 || f.anonymousKb <= 0) {
      state.SkipWithError("a child reported no memory");
      return;
    }
    bare.push_back(b.residentKb / 1024);
    client.push_back(e.residentKb / 1024);
    ratios.push_back(e.residentKb / b.residentKb);
    perServer.push_back((f.anonymousKb - e.anonymousKb) / servers);
  }
  state.counters["bare_mb"] = median(bare);
  state.counters["client_mb"] = median(client);
  state.counters["ratio"] = median(ratios);
  state.counters["kb_per_server"] = median(perServer);
  state.counters["goal_ratio"] = 1.5;
  state.counters["goal_kb_per_server"] = 1.5;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto is = [&](const char* mode) { return argc > 1 && std::strcmp(argv[1], mode) == 0; };
  if (is("--child-bare") || is("--child-bare-idle")) {
    g_mode = is("--child-bare") ? ChildMode::Bare : ChildMode::BareIdle;
    return runBare(1, argv);
  }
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
