#include "ui/shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QThread>
#include <cstdio>

#include "model/datafolder.h"
#include "platform/crashrestore.h"
#include "platform/datadir.h"
#include "platform/instancelock.h"
#include "platform/leftovers.h"
#include "platform/shellsupport.h"
#include "platform/systemproxy.h"
#include "platform/systemreason.h"
#include "platform/terminationsignals.h"
#include "platform/urlscheme.h"
#include "ui/shell/appearance.h"
#include "ui/shell/commandline.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/singleinstance.h"
#include "ui/shell/startuphook.h"
#include "ui/theme/fonts.h"
#include "ui/theme/logo.h"
#include "ui/theme/translation.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/seethrough.h"

namespace davad::ui {

namespace {

using LockState = platform::InstanceLock::State;

constexpr int kPixmapCacheKb = 49152;
// How long a second start keeps trying to reach the instance holding the
// lock: one that is starting has not named its server yet, one that is
// quitting still holds the lock.
constexpr int kAnswerWaitMs = 5000;
constexpr unsigned long kRetryPauseMs = 200;

// DAVAD_ANSWER_WAIT_MS may shorten the wait, never lengthen it: tests of a
// silent instance do not sit through the whole of it.
int answerWaitMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("DAVAD_ANSWER_WAIT_MS", &ok);
  return ok && ms >= 0 && ms < kAnswerWaitMs ? ms : kAnswerWaitMs;
}

QString lockPath(const QString& dir) {
  return QDir(dir).filePath(datafolder::kInstanceLock);
}

QString pipePath(const QString& dir) {
  return QDir(dir).filePath(datafolder::kInstancePipe);
}

QString dataFolderFailure(const QString& dir, const QString& reason) {
  return QStringLiteral("Не удалось открыть папку данных %1: %2").arg(QDir::toNativeSeparators(dir), reason);
}

void writeOut(const QByteArray& text) {
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  std::fflush(stdout);
}

// "--restore-proxy [DIR]": puts the system proxy back unless an instance runs.
int restoreProxy(char* program, const QString& dir) {
  static int argc = 1;
  char* argv[] = {program, nullptr};
  QCoreApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("VodevUVO"));
  // The restore mode never touches a share.
  if (platform::isNetworkPath(dir))
    return 0;
  // A folder named here is not made: without it there is nothing to restore.
  if (!dir.isEmpty() && !QFileInfo(dir).isDir())
    return 0;
  QString folder;
  const QString reason =
      dir.isEmpty() ? platform::prepareDataDirectory() : platform::prepareDataFolder(dir, &folder);
  if (!reason.isEmpty()) {
    const QString written = dir.isEmpty() ? platform::dataDirectory() : dir;
    std::fputs(qPrintable(dataFolderFailure(written, reason) + u'\n'), stderr);
    return 1;
  }
  if (dir.isEmpty())
    folder = platform::dataDirectory();
  platform::InstanceLock lock(lockPath(folder));
  if (lock.tryLock() != LockState::Taken)
    return 0;
  if (const QString fault = platform::standInFolderFault(); !fault.isEmpty()) {
    std::fputs(qPrintable(fault + u'\n'), stderr);
    return 1;
  }
  return platform::restoreProxyAndExit(dir.isEmpty() ? QString() : folder);
}

// Why "instance.lock" could not be taken, when no other instance holds it,
// with the system's own reason where it gave one.
QString lockFailureReason(const platform::InstanceLock& lock, LockState state) {
  QString reason = QStringLiteral("в ней не удалось создать файл instance.lock");
  if (state == LockState::Denied)
    reason = QStringLiteral("нет доступа");
  else if (state == LockState::NotAFile)
    reason = QStringLiteral("instance.lock в ней — не файл, и его не удалось переместить");
  return platform::withSystemReason(reason, lock.errorText());
}

QString silenceReason(HandOverResult result, const QString& pipeFile) {
  const QString file = QDir::toNativeSeparators(pipeFile);
  switch (result) {
    case HandOverResult::NoPipeFile:
      return QStringLiteral("нет файла %1").arg(file);
    case HandOverResult::UnreadablePipeFile:
      return QStringLiteral("файл %1 не читается").arg(file);
    case HandOverResult::NoServer:
    case HandOverResult::Delivered:
      break;
  }
  return QStringLiteral("никто не принимает соединения по имени из файла %1").arg(file);
}

bool hasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A start that cannot go on: said on standard error, and in a message box
// where there is a display to show it. Returns the exit code.
int reportFailedStart(QApplication& app, const QString& text) {
  std::fputs(qPrintable(text + u'\n'), stderr);
  if (hasDisplay()) {
    theme::installQtTranslation(app);
    QApplication::setWindowIcon(theme::logoIcon());
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
  }
  return 1;
}

// A folder no instance can run in.
int reportUnusableDataFolder(QApplication& app, const QString& dir, const QString& reason) {
  return reportFailedStart(app, dataFolderFailure(dir, reason));
}

// A quit that cannot reach an instance through the data folder: done when
// none runs there; else the instance may run on, which is said and fails.
int quitUnreached(const QString& dir, const QString& reason) {
  if (!platform::instanceMayRun(lockPath(dir)))
    return 0;
  std::fputs(qPrintable(dataFolderFailure(dir, reason) +
                        QStringLiteral(". Davad VPN, запущенный с этой папкой, не завершён: завершите его "
                                       "процесс в диспетчере задач.\n")),
             stderr);
  return 1;
}

// An instance holds the lock but takes no request.
int reportSilentInstance(QApplication& app, HandOverResult result, const QString& pipeFile) {
  return reportFailedStart(app, QStringLiteral("Davad VPN уже запущен, но не отвечает: %1. Завершите его "
                                               "процесс в диспетчере задач и запустите программу снова.")
                                    .arg(silenceReason(result, pipeFile)));
}

void setUpProcess(QApplication& app) {
  platform::installCrashHandler();
  if (!theme::installQtTranslation(app))
    qWarning("Qt's Russian texts are missing from the resources; dialogs show English buttons");
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  installSeeThroughMenus(app);
  QPixmapCache::setCacheLimit(kPixmapCacheKb);
  theme::loadFonts();
  QApplication::setFont(theme::font(13, 400));
  applyAppearance(app);
  QApplication::setWindowIcon(theme::logoIcon());
  // A test or portable run must not take over the user's links.
  if (!qEnvironmentVariableIsSet("DAVAD_DATA_DIR") && !qEnvironmentVariableIsSet("DAVAD_SERVICE_PIPE"))
    platform::registerUrlScheme();
}

}  // namespace

int qMain(int argc, char** argv) {
  platform::restrictLibrarySearch();
  const QStringList raw = rawArguments(argc, argv);
  const CommandLine line = parseCommandLine(raw);
  const bool hasLink = !line.startLink.isEmpty();
  // QApplication keeps a reference to the count.
  static int qtArgc = 0;
  qtArgc = hasLink ? 1 : argc;

  switch (line.early) {
    case EarlyExit::Version:
      writeOut(versionText());
      return 0;
    case EarlyExit::Help:
      writeOut(usageText());
      return 0;
    case EarlyExit::RestoreProxy:
      return restoreProxy(argv[0], line.restoreDir);
    case EarlyExit::None:
      break;
  }

  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("VodevUVO"));
  QApplication::setApplicationVersion(QStringLiteral(DAVAD_VERSION));
  QApplication::setApplicationDisplayName(QStringLiteral("Davad VPN"));
  QApplication::setQuitOnLastWindowClosed(false);

  // With a link the options are ignored: the link's own request wins.
  const QStringList options = hasLink ? QStringList{raw.value(0)} : QApplication::arguments();
  const bool quit = options.contains(QLatin1String("--quit"));

  // No start uses a folder another user could fill or replace; an instance
  // started before it became so may still run there.
  // From here on the folder is the one judged, wherever a link on the way
  // may lead later.
  if (const QString reason = platform::prepareDataDirectory(); !reason.isEmpty()) {
    const QString written = platform::dataDirectory();
    return quit ? quitUnreached(written, reason) : reportUnusableDataFolder(app, written, reason);
  }
  const QString dir = platform::dataDirectory();
  platform::InstanceLock lock(lockPath(dir));
  const int answerWait = answerWaitMs();
  QElapsedTimer waited;
  waited.start();
  for (LockState state = lock.tryLock(); state != LockState::Taken; state = lock.tryLock()) {
    // Only a lock another instance holds means one runs.
    if (state != LockState::Held) {
      const QString reason = lockFailureReason(lock, state);
      return quit ? quitUnreached(dir, reason) : reportUnusableDataFolder(app, dir, reason);
    }
    const HandOverResult result = handOver(pipePath(dir), quit, line.startLink);
    if (result == HandOverResult::Delivered)
      return 0;
    if (waited.elapsed() >= answerWait)
      return reportSilentInstance(app, result, pipePath(dir));
    QThread::msleep(kRetryPauseMs);
  }
  if (quit)
    return 0;
  // Nothing of the instance is kept where another user could reach it.
  if (const QString fault = platform::standInFolderFault(); !fault.isEmpty())
    return reportFailedStart(app, fault);
  if (const QString reason = prepareUiStateFolder(); !reason.isEmpty())
    return reportFailedStart(app, QStringLiteral("Не удалось открыть папку %1 для файла ui.ini: %2")
                                      .arg(QDir::toNativeSeparators(uiStateFolder()), reason));
  // Only now: until the lock is held, another instance may be mid-write.
  platform::removeLeftoverTemporaries(dir);
  platform::removeTemporariesOf(uiState()->fileName());
  // Before a second start can find this instance, so that from then on a
  // request to end takes the shell's own way: QCoreApplication::quit would
  // let a window that hides to the tray refuse it.
  quitOnTerminationSignals(app, &quitApplication);
  InstanceServer server;
  server.start(pipePath(dir));
  testhooks::instanceAnswering();

  setUpProcess(app);
  // A child of the application, so tools and tests find it and its timers.
  Shell shell(&app);
  QObject::connect(&server, &InstanceServer::quitRequested, &app, &quitApplication);
  QObject::connect(&server, &InstanceServer::showRequested, &shell, &Shell::showWindow);
  shell.start(options, line.startLink);
  return QApplication::exec();
}

}  // namespace davad::ui
