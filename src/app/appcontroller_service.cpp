#include <QThread>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/servicesetuptext.h"
#include "import/subscriptionheaders.h"
#include "platform/serviceinstall.h"
#include "runtime/corerunner.h"
#include "runtime/servicebackend.h"

namespace davad {

namespace {

const QString kApp = QStringLiteral("app");

}  // namespace

void AppController::installService() {
  runServiceCommand(ServiceCommand::Install, AfterCommand::Nothing);
}

void AppController::installServiceAndConnect() {
  runServiceCommand(ServiceCommand::Install, AfterCommand::Connect);
}

void AppController::uninstallService() {
  if (m_serviceOp != ServiceOp::None)
    return;
  // Removing the service ends what runs on it and what waits for it.
  if (m_activeBackend == m_serviceBackend || m_waitingForService)
    disconnectNow();
  runServiceCommand(ServiceCommand::Remove, AfterCommand::Nothing);
}

void AppController::runServiceCommand(ServiceCommand command, AfterCommand after) {
  if (m_serviceOp != ServiceOp::None)
    return;
  const bool install = command == ServiceCommand::Install;
  m_serviceOp = install ? ServiceOp::Installing : ServiceOp::Removing;
  if (install && after == AfterCommand::Connect)
    m_waitingForService = true;
  else if (!install)
    m_waitingForService = false;
  Q_EMIT serviceChanged();

  QString error;
  const bool started = platform::runServiceCommandElevated(
      install, &error, this, [this, command](int code) { onServiceCommandDone(command, code); });
  if (started)
    return;
  m_serviceOp = ServiceOp::None;
  Q_EMIT serviceChanged();
  addLog(kApp, error);
  Q_EMIT notice(error, true);
  endServiceWait(error);
}

void AppController::onServiceCommandDone(ServiceCommand command, int code) {
  const bool install = command == ServiceCommand::Install;
  m_serviceOp = ServiceOp::None;
  m_serviceInstalled = m_serviceBackend->available() || platform::serviceInstalled();
  const QString error = serviceCommandError(install, code);
  if (error.isEmpty()) {
    const QString done = install ? QStringLiteral("Служба установлена") : QStringLiteral("Служба удалена");
    Q_EMIT notice(install ? QStringLiteral("Служба установлена — режим «Весь трафик» готов к работе") : done,
                  false);
    addLog(kApp, done);
    // A connect asked for with the install follows once the service answers.
    Q_EMIT serviceChanged();
    return;
  }
  addLog(kApp, error);
  Q_EMIT notice(error, true);
  Q_EMIT serviceChanged();
  endServiceWait(error);
}

void AppController::endServiceWait(const QString& error) {
  const bool waited = m_waitingForService;
  m_waitingForService = false;
  // The attempt waits no longer for a service that is not coming; it ends
  // with the command's reason instead of the wait's timeout.
  if (waited && m_status == ConnStatus::Connecting && !m_activeBackend && !m_reconnectPending) {
    m_serviceWaitTimer->stop();
    setStatus(ConnStatus::Error, error);
  }
}

QString AppController::serviceVersion() const {
  if (!m_serviceBackend->available())
    return {};
  return m_serviceBackend->hello().value(QStringLiteral("version")).toString();
}

bool AppController::serviceOutdated() const {
  const QString version = serviceVersion();
  return !version.isEmpty() && version != m_deviceInfo.appVersion;
}

QString AppController::ownUserAgent() const {
  return subscriptionUserAgent(m_deviceInfo);
}

QString AppController::coreVersion(CoreKind core) const {
  const auto it = m_coreVersions.constFind(static_cast<int>(core));
  if (it != m_coreVersions.cend())
    return *it;
  if (!m_serviceBackend->available())
    return {};
  const QString version =
      m_serviceBackend->hello().value(QStringLiteral("cores")).toObject().value(coreId(core)).toString();
  if (!version.isEmpty())
    m_coreVersions.insert(static_cast<int>(core), version);
  return version;
}

void AppController::loadCoreVersions() {
  // The worker shares only a copy of the folder and the cancel flag; the quit
  // and the destructor raise the flag, which ends a core's version query at once.
  m_versionThread = QThread::create([coresDir = m_coresDir, cancel = m_versionCancel, self = this] {
    try {
      if (cancel->load())
        return;
      const QString singBox = CoreRunner::coreVersion(coresDir, CoreKind::SingBox, false, cancel.get());
      if (cancel->load())
        return;
      const QString xray = CoreRunner::coreVersion(coresDir, CoreKind::Xray, false, cancel.get());
      if (cancel->load())
        return;
      QMetaObject::invokeMethod(
          self,
          [self, cancel, singBox, xray] {
            if (!cancel->load())
              self->applyCoreVersions(singBox, xray);
          },
          Qt::QueuedConnection);
    } catch (...) {
      // A failing worker leaves the versions to the service's greeting.
    }
  });
  m_versionThread->setObjectName(QStringLiteral("coreVersions"));
  m_versionThread->start();
}

void AppController::applyCoreVersions(const QString& singBox, const QString& xray) {
  if (!singBox.isEmpty())
    m_coreVersions.insert(static_cast<int>(CoreKind::SingBox), singBox);
  if (!xray.isEmpty())
    m_coreVersions.insert(static_cast<int>(CoreKind::Xray), xray);
  Q_EMIT serviceChanged();
}

}  // namespace davad
