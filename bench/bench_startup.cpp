#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "clientfolder_p.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/startup.h"

// Start-up of the whole client against a bare QApplication with one empty
// window, both started as child processes of this program in the same way,
// and the client's resident memory once its window was destroyed in the tray.
// A child prints "shown" when its first window is on screen.

namespace {

enum class ChildMode { None, Bare, ClientShow, ClientIdle };

ChildMode g_mode = ChildMode::None;
QString g_program;

void writeLine(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

qint64 residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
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
      writeLine("rss " + QByteArray::number(residentKb()));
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
    writeLine("shown");
    if (g_mode == ChildMode::ClientIdle) {
      auto* window = qobject_cast<davad::ui::MainWindow*>(widget);
      QTimer::singleShot(0, qApp, [window] { reportIdleMemory(window); });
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
};

class ChildRunner {
 public:
  // The children inherit the folder's environment.
  ChildRunner() : m_env(QProcessEnvironment::systemEnvironment()) {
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

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// "ratio" is the client's time to its first window over the bare program's.
void BM_StartToFirstWindow(benchmark::State& state) {
  ChildRunner runner;
  runner.run("--child-client-show");  // the first start writes the store and the settings
  std::vector<double> ratios;
  std::vector<double> client;
  std::vector<double> bare;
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
  }
  state.counters["ratio"] = median(ratios);
  state.counters["client_ms"] = median(client);
  state.counters["bare_ms"] = median(bare);
  state.counters["goal_ratio"] = 2;
}
BENCHMARK(BM_StartToFirstWindow)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of the client in the tray once the idle clean-up destroyed the window.
void BM_IdleResidentMemory(benchmark::State& state) {
  ChildRunner runner;
  std::vector<double> megabytes;
  for (auto _ : state) {
    const Child child = runner.run("--child-client-idle");
    const qsizetype at = child.output.indexOf("rss ");
    const qint64 kb = at < 0 ? -1 : child.output.mid(at + 4).split('\n').first().toLongLong();
    if (kb <= 0) {
      state.SkipWithError("the client reported no memory");
      return;
    }
    megabytes.push_back(double(kb) / 1024.0);
  }
  state.counters["idle_rss_mb"] = median(megabytes);
  state.counters["goal_mb"] = 40;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto is = [&](const char* mode) { return argc > 1 && std::strcmp(argv[1], mode) == 0; };
  if (is("--child-bare")) {
    g_mode = ChildMode::Bare;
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
