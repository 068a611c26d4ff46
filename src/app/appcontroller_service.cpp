#include <QThread>

#include "app/appcontroller.h"
#include "runtime/corerunner.h"
#include "runtime/servicebackend.h"

namespace davad {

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
  // The worker shares only a copy of the folder and the cancel flag; the
  // destructor raises the flag and waits, bounded by coreVersion's own limits.
  m_versionThread = QThread::create([coresDir = m_coresDir, cancel = m_versionCancel, self = this] {
    try {
      if (cancel->load())
        return;
      const QString singBox = CoreRunner::coreVersion(coresDir, CoreKind::SingBox, false);
      if (cancel->load())
        return;
      const QString xray = CoreRunner::coreVersion(coresDir, CoreKind::Xray, false);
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
