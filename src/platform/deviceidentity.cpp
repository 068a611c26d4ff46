#include "platform/deviceidentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>

#include "platform/registry.h"
#include "platform/statestore_p.h"
#include "platform/testhooks_p.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

const QString kCryptographyKey = uR"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Cryptography)"_s;
const QString kBiosKey = uR"(HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\BIOS)"_s;

std::optional<QByteArray> g_machineUniqueIdOverride;

QByteArray machineUniqueId() {
  return g_machineUniqueIdOverride ? *g_machineUniqueIdOverride : QSysInfo::machineUniqueId();
}

// Made once and kept in "state.ini", so the id stays the same on a machine
// that names itself nowhere.
QString installationId() {
  const std::lock_guard guard(storeLock());
  SettingsFile& store = appSettings();
  QString id = store.value(u"installId"_s).toString();
  if (id.isEmpty()) {
    const QByteArray seed = QByteArray::number(QCoreApplication::applicationPid()) + QSysInfo::bootUniqueId();
    id = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    store.setValue(u"installId"_s, id);
    store.sync();
  }
  return id;
}

QString machineId() {
  const QString guid = registryString64(kCryptographyKey, u"MachineGuid"_s);
  if (!guid.isEmpty())
    return guid;
  const QString unique = QString::fromLatin1(machineUniqueId());
  if (!unique.isEmpty())
    return unique;
  return installationId();
}

}  // namespace

DeviceInfo deviceInfo() {
  DeviceInfo info;
  info.hwid = hardwareId(machineId());
  info.os = u"Windows"_s;
  info.osVersion = u"%1 (%2)"_s.arg(QSysInfo::kernelVersion(), QSysInfo::productVersion());
  info.model = deviceModel(registryString64(kBiosKey, u"SystemManufacturer"_s).trimmed(),
                           registryString64(kBiosKey, u"SystemProductName"_s).trimmed());
  info.appVersion = QStringLiteral(DAVAD_APP_VERSION);
  return info;
}

QString deviceModel(const QString& manufacturer, const QString& product) {
  const QString model = product.startsWith(manufacturer) ? product : manufacturer + u' ' + product;
  const QString trimmed = model.trimmed();
  return trimmed.isEmpty() ? u"PC"_s : trimmed;
}

QString hardwareId(const QString& machineId) {
  const QByteArray digest =
      QCryptographicHash::hash("davad-vpn:" + machineId.toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(32));
}

void testhooks::setMachineUniqueId(std::optional<QByteArray> id) {
  g_machineUniqueIdOverride = std::move(id);
}

}  // namespace davad::platform
