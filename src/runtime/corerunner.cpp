#include "runtime/corerunner.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include "model/jsontext.h"
#include "platform/childprocess.h"
#include "platform/direntry.h"
#include "platform/replacefile.h"
#include "runtime/corehash.h"

using namespace Qt::StringLiterals;

namespace davad {

const QString kTunInterfaceError =
    u"Не удалось создать сетевой интерфейс VPN. Если ошибка повторяется, закройте другие VPN-программы "
    u"или перезагрузите компьютер"_s;

bool isTunInterfaceError(const QString& text) {
  return text.contains(u"сетевой интерфейс VPN"_s);
}

namespace {

constexpr int kProbeIntervalMs = 50;
constexpr int kNoPortGraceMs = 1000;
constexpr qsizetype kMaxPendingOutput = 65536;
constexpr qsizetype kTailLines = 12;
constexpr int kKillWaitMs = 3000;
constexpr int kExitTextLimit = 300;
// A core that does not tell its version within this is taken for none.
constexpr int kVersionTimeoutMs = 8000;
// How long the version wait goes without looking at its cancel flag.
constexpr int kVersionStepMs = 50;

QString stripAnsi(QString text) {
  static const QRegularExpression re(u"\x1b\\[[0-9;]*[A-Za-z]"_s);
  return text.remove(re);
}

// The core files a start or a version read depends on.
QStringList filesToVerify(const QString& coreDir, CoreKind core) {
  QStringList files{CoreRunner::corePath(coreDir, core)};
  const QString cronet = QDir(coreDir).filePath(u"libcronet.dll"_s);
  if (core != CoreKind::Xray && QFileInfo::exists(cronet))
    files << cronet;
  return files;
}

}  // namespace

CoreRunner::CoreRunner(const Options& options, QObject* parent) : QObject(parent), m_options(options) {
  // Configuration files left behind by an earlier run of the program; only
  // from the runner's own folder, never from where a link there leads.
  if (platform::inspectOwnFolder(baseDir(), m_options.workDir).state == platform::OwnFolder::Ready) {
    const QDir work(m_options.workDir);
    for (const QString& name : work.entryList({u"*.json"_s}, QDir::Files | QDir::Hidden | QDir::System))
      platform::removeEntry(work.filePath(name));
  }

  m_probeTimer = new QTimer(this);
  m_probeTimer->setObjectName(u"probeTimer"_s);
  m_probeTimer->setInterval(kProbeIntervalMs);
  connect(m_probeTimer, &QTimer::timeout, this, &CoreRunner::probeReady);

  m_job = os::createKillOnCloseJob();
}

CoreRunner::~CoreRunner() {
  if (m_state != Idle) {
    cleanup();
    Q_EMIT stopped();
  }
  // Killed cores whose end has not been reported yet.
  for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    if (process->state() != QProcess::NotRunning)
      process->waitForFinished(kKillWaitMs);
  }
  os::closeJob(m_job);
}

QString CoreRunner::corePath(const QString& coreDir, CoreKind core) {
  return QDir(coreDir).filePath(coreId(core) + QString::fromLatin1(os::executableSuffix()));
}

void CoreRunner::start(const QList<ProcSpec>& processes) {
  if (m_state != Idle)
    cleanup();
  if (processes.isEmpty()) {
    refuseStart(u"Нечего запускать"_s);
    return;
  }
  const platform::OwnFolder work = platform::makeOwnFolder(baseDir(), m_options.workDir);
  if (work.state == platform::OwnFolder::Blocked) {
    refuseStart(u"Не удалось создать рабочий каталог: "_s + platform::blockedFolderText(work));
    return;
  }
  if (work.state != platform::OwnFolder::Ready) {
    refuseStart(u"Не удалось создать рабочий каталог"_s);
    return;
  }
  m_procs.clear();
  for (const ProcSpec& process : processes) {
    if (!QFileInfo::exists(corePath(m_options.coreDir, process.core))) {
      refuseStart(u"Не найдено ядро %1 — переустановите приложение"_s.arg(coreId(process.core)));
      return;
    }
    if (m_options.verifyCores) {
      for (const QString& file : filesToVerify(m_options.coreDir, process.core)) {
        QString message;
        if (!verifyCoreFile(file, &message)) {
          refuseStart(message);
          return;
        }
      }
    }
    Proc proc;
    proc.launch = process;
    m_procs.append(proc);
  }
  m_state = Starting;
  m_current = -1;
  startNext();
}

void CoreRunner::stop() {
  if (m_state == Idle)
    return;
  cleanup();
  Q_EMIT stopped();
}

bool CoreRunner::writeConfig(Proc& proc) {
  proc.configPath =
      QDir(m_options.workDir).filePath(u"%1-%2.json"_s.arg(proc.launch.role, coreId(proc.launch.core)));
  // Owner-only from its first byte (credentials are in it), and never through
  // a link at the name; removed again when the core stops, so not synced.
  return platform::replaceScratchFile(proc.configPath, jsonText(proc.launch.config));
}

QString CoreRunner::baseDir() const {
  return m_options.baseDir.isEmpty() ? QFileInfo(m_options.workDir).absolutePath() : m_options.baseDir;
}

void CoreRunner::startNext() {
  ++m_current;
  if (m_current == m_procs.size()) {
    m_probeTimer->stop();
    m_state = Running;
    Q_EMIT started();
    return;
  }
  const int index = m_current;
  Proc& proc = m_procs[index];
  if (!writeConfig(proc)) {
    fail(u"Не удалось записать конфигурацию ядра"_s);
    return;
  }

  auto* process = new QProcess(this);
  proc.process = process;
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setWorkingDirectory(m_options.workDir);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"XRAY_LOCATION_ASSET"_s, QDir::toNativeSeparators(m_options.coreDir));
  process->setProcessEnvironment(env);
  platform::tieToClient(*process);

  const QString config = QDir::toNativeSeparators(proc.configPath);
  const QStringList args = proc.launch.core == CoreKind::Xray
                               ? QStringList{u"run"_s, u"-c"_s, config}
                               : QStringList{u"run"_s, u"--disable-color"_s, u"-c"_s, config};

  connect(process, &QProcess::readyRead, this, [this, index] { onOutput(index); });
  connect(process, &QProcess::finished, this, [this, index](int exitCode) { onFinished(index, exitCode); });
  connect(process, &QProcess::errorOccurred, this, [this, index](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      onStartFailure(index);
  });
  connect(process, &QProcess::started, this, [this, process] { os::addToJob(m_job, process->processId()); });

  Q_EMIT logLine(u"app"_s, u"Запуск %1 (%2)"_s.arg(coreId(proc.launch.core), proc.launch.role));
  // A receiver of the line may have stopped or restarted the runner.
  if (m_state != Starting || !isCurrentProcess(index, process))
    return;
  process->start(corePath(m_options.coreDir, proc.launch.core), args, QIODevice::ReadWrite);

  if (m_state == Starting && m_current == index) {
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_probeTimer->start();
  }
}

void CoreRunner::onStartFailure(int index) {
  if (index < 0 || index >= m_procs.size())
    return;
  fail(u"Не удалось запустить ядро %1"_s.arg(coreId(m_procs[index].launch.core)));
}

void CoreRunner::probeReady() {
  if (m_state != Starting || m_current < 0 || m_current >= m_procs.size())
    return;
  const Proc& proc = m_procs[m_current];
  const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startedAt;
  if (elapsed > m_options.startTimeoutMs) {
    fail(u"Ядро %1 не запустилось за отведённое время"_s.arg(coreId(proc.launch.core)));
    return;
  }
  if (proc.launch.readyPort > 0) {
    if (proc.process && os::ownsIpv4Listener(proc.process->processId(), proc.launch.readyPort))
      startNext();
    return;
  }
  if (elapsed >= kNoPortGraceMs && proc.process && proc.process->state() == QProcess::Running)
    startNext();
}

void CoreRunner::onOutput(int index) {
  if (index < 0 || index >= m_procs.size() || !m_procs[index].process)
    return;
  QProcess* const process = m_procs[index].process;
  QByteArray& output = m_procs[index].output;
  output += process->readAll();
  if (output.size() > kMaxPendingOutput)
    output.remove(0, output.size() - kMaxPendingOutput);

  qsizetype newline;
  while (isCurrentProcess(index, process) && (newline = m_procs[index].output.indexOf('\n')) >= 0) {
    Proc& proc = m_procs[index];
    const QString line = stripAnsi(QString::fromUtf8(proc.output.left(newline))).trimmed();
    proc.output.remove(0, newline + 1);
    if (line.isEmpty())
      continue;
    proc.tail.append(line);
    if (proc.tail.size() > kTailLines)
      proc.tail.removeFirst();
    Q_EMIT logLine(coreId(proc.launch.core), line);
  }
}

bool CoreRunner::isCurrentProcess(int index, const QProcess* process) const {
  // A receiver of logLine may stop or restart the runner while lines are handed out.
  return m_state != Idle && index >= 0 && index < m_procs.size() && m_procs[index].process == process;
}

void CoreRunner::onFinished(int index, int exitCode) {
  if (m_state == Idle || index < 0 || index >= m_procs.size())
    return;
  const QProcess* process = m_procs[index].process;
  onOutput(index);
  if (isCurrentProcess(index, process))
    fail(describeExit(m_procs[index], exitCode));
}

QString CoreRunner::describeExit(const Proc& proc, int exitCode) const {
  QString chosen = proc.tail.isEmpty() ? QString() : proc.tail.last();
  for (auto it = proc.tail.crbegin(); it != proc.tail.crend(); ++it) {
    const QString lower = it->toLower();
    if (lower.contains(u"fatal"_s) || lower.contains(u"error"_s) || lower.contains(u"failed"_s)) {
      chosen = *it;
      break;
    }
  }
  const QString lower = chosen.toLower();
  if (lower.contains(u"address already in use"_s) || lower.contains(u"only one usage of each socket"_s))
    return u"Локальный порт уже занят другой программой — измените порт в настройках"_s;
  if (lower.contains(u"access is denied"_s) || lower.contains(u"operation not permitted"_s))
    return u"Недостаточно прав для режима TUN — установите службу Davad VPN в настройках"_s;
  if (lower.contains(u"configure tun interface"_s) || lower.contains(u"open interface take too much time"_s))
    return kTunInterfaceError;
  QString text = u"Ядро %1 завершилось (код %2)"_s.arg(coreId(proc.launch.core)).arg(exitCode);
  if (!chosen.isEmpty())
    text += u": "_s + chosen.left(kExitTextLimit);
  return text;
}

void CoreRunner::fail(const QString& error) {
  if (m_state == Idle)
    return;
  Q_EMIT logLine(u"app"_s, error);
  cleanup();
  Q_EMIT failed(error);
}

void CoreRunner::refuseStart(const QString& error) {
  Q_EMIT logLine(u"app"_s, error);
  Q_EMIT failed(error);
}

void CoreRunner::cleanup() {
  m_state = Idle;
  m_probeTimer->stop();
  m_current = -1;
  for (auto it = m_procs.rbegin(); it != m_procs.rend(); ++it) {
    if (QProcess* process = it->process) {
      process->disconnect(this);
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        if (m_options.waitForKilled)
          process->waitForFinished(kKillWaitMs);
      }
      if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
      } else {
        // The object goes once the process reports its end; the destructor
        // reaps what is left.
        connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
          if (state == QProcess::NotRunning)
            process->deleteLater();
        });
      }
      it->process = nullptr;
    }
    if (!it->configPath.isEmpty())
      platform::removeEntry(it->configPath);
  }
  m_procs.clear();
}

QString CoreRunner::coreVersion(const QString& coreDir, CoreKind core, bool verify,
                                const std::atomic<bool>* cancel) {
  const QString path = corePath(coreDir, core);
  if (!QFileInfo::exists(path))
    return {};
  if (verify) {
    for (const QString& file : filesToVerify(coreDir, core)) {
      if (!verifyCoreFile(file))
        return {};
    }
  }
  const auto cancelled = [cancel] { return cancel && cancel->load(); };
  if (cancelled())
    return {};
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(path, {u"version"_s});
  // Waited for in short steps, so that a cancel ends the wait at once; a
  // core that could not be started is not waited for.
  QDeadlineTimer deadline(kVersionTimeoutMs);
  bool finished = false;
  while (!finished && process.state() != QProcess::NotRunning && !cancelled() && !deadline.hasExpired())
    finished =
        process.waitForFinished(static_cast<int>(qMin<qint64>(kVersionStepMs, deadline.remainingTime())));
  if (!finished) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  static const QRegularExpression re(u"(\\d+\\.\\d+\\.\\d+[\\w.\\-]*)"_s);
  return re.match(QString::fromUtf8(process.readAll())).captured(1);
}

}  // namespace davad
