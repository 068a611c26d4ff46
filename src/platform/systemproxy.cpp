#include "platform/systemproxy.h"

#include <QDir>

#include "platform/datadir.h"
#include "platform/os/crash.h"
#include "platform/os/inet.h"
#include "platform/programpath.h"
#include "platform/registry.h"
#include "platform/statestore_p.h"
#include "platform/testhooks_p.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

const QString kInetKey =
    uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings)"_s;
const QString kRunOnceKey = uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce)"_s;
const QString kRestoreValue = u"VodevUVORestoreProxy"_s;
const QString kBypassList =
    u"localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;"
    u"172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*;<local>"_s;

std::function<void(testhooks::ProxyStep)> g_proxyStepHook;

bool isTurnedOff() {
  return qEnvironmentVariableIsSet("DAVAD_NO_SYSTEM_PROXY");
}

void reach(testhooks::ProxyStep step) {
  if (g_proxyStepHook)
    g_proxyStepHook(step);
}

QString restoreCommand() {
  QString command = u"\"%1\" --restore-proxy"_s.arg(QDir::toNativeSeparators(programFilePath()));
  if (qEnvironmentVariableIsSet("DAVAD_DATA_DIR"))
    command += u" \"%1\""_s.arg(QDir::toNativeSeparators(QDir(dataDirectory()).absolutePath()));
  return command;
}

// Windows runs the entry once at the next logon: it repairs a proxy that a
// crash or a power loss left pointing at this client.
void setRestoreOnLogon(bool on) {
  const auto runOnce = registry(kRunOnceKey);
  if (on)
    runOnce->setValue(kRestoreValue, restoreCommand());
  else
    runOnce->remove(kRestoreValue);
}

void saveValue(const QSettings& inet, SettingsFile& store, const QString& name, const QString& has,
               const QString& text) {
  store.setValue(has, inet.contains(name));
  store.setValue(text, inet.value(name).toString());
}

void putValueBack(QSettings& inet, const SettingsFile& store, const QString& name, const QString& has,
                  const QString& text) {
  if (store.value(has).toBool())
    inet.setValue(name, store.value(text).toString());
  else
    inet.remove(name);
}

os::RegistryWrite textOrRemoval(const QString& key, const QString& name, const SettingsFile& store,
                                const QString& has, const QString& text) {
  if (!store.value(has).toBool())
    return {registryLocation(key), name.toStdWString(), os::RegistryWrite::Kind::Remove, 0, {}};
  return {registryLocation(key), name.toStdWString(), os::RegistryWrite::Kind::Text, 0,
          store.value(text).toString().toStdWString()};
}

// What clearSystemProxy would write, made now: a crash may come where neither
// the heap nor the settings objects can be trusted. The crash handler skips
// the store itself and the announcement; the next start finds the store still
// saying "ours" and puts the same values back once more.
void prepareCrashRestore(const SettingsFile& store) {
  std::vector<os::RegistryWrite> writes;
  const std::uint32_t enable = store.value(u"proxy/prevEnable"_s, 0).toInt() != 0 ? 1 : 0;
  writes.push_back({registryLocation(kInetKey), L"ProxyEnable", os::RegistryWrite::Kind::Number, enable, {}});
  writes.push_back(
      textOrRemoval(kInetKey, u"ProxyServer"_s, store, u"proxy/prevHasServer"_s, u"proxy/prevServer"_s));
  writes.push_back(textOrRemoval(kInetKey, u"ProxyOverride"_s, store, u"proxy/prevHasOverride"_s,
                                 u"proxy/prevOverride"_s));
  if (store.value(u"proxy/prevHasPac"_s).toBool())
    writes.push_back(
        textOrRemoval(kInetKey, u"AutoConfigURL"_s, store, u"proxy/prevHasPac"_s, u"proxy/prevPac"_s));
  writes.push_back(
      {registryLocation(kRunOnceKey), kRestoreValue.toStdWString(), os::RegistryWrite::Kind::Remove, 0, {}});
  os::prepareCrashRestore(writes);
}

}  // namespace

bool setSystemProxy(int port) {
  if (isTurnedOff())
    return true;
  const std::lock_guard guard(storeLock());
  const auto inet = registry(kInetKey);
  SettingsFile& store = appSettings();
  if (!store.value(u"proxy/ours"_s).toBool()) {
    store.setValue(u"proxy/prevEnable"_s, inet->value(u"ProxyEnable"_s, 0).toInt());
    saveValue(*inet, store, u"ProxyServer"_s, u"proxy/prevHasServer"_s, u"proxy/prevServer"_s);
    saveValue(*inet, store, u"ProxyOverride"_s, u"proxy/prevHasOverride"_s, u"proxy/prevOverride"_s);
    saveValue(*inet, store, u"AutoConfigURL"_s, u"proxy/prevHasPac"_s, u"proxy/prevPac"_s);
  }
  store.setValue(u"proxy/ours"_s, true);
  store.setValue(u"proxy/port"_s, port);
  // The user's settings must be on disk, and the logon repair in place, before
  // the registry changes: a crash in between must never lose them.
  if (!store.sync())
    return false;
  reach(testhooks::ProxyStep::BackupSaved);
  prepareCrashRestore(store);
  setRestoreOnLogon(true);
  reach(testhooks::ProxyStep::RestoreEntryWritten);

  inet->remove(u"AutoConfigURL"_s);
  inet->setValue(u"ProxyEnable"_s, 1);
  inet->setValue(u"ProxyServer"_s, u"127.0.0.1:%1"_s.arg(port));
  inet->setValue(u"ProxyOverride"_s, kBypassList);
  inet->sync();
  os::announceProxySettingsChanged();
  return inet->status() == QSettings::NoError;
}

void clearSystemProxy(ProxyClear which) {
  if (isTurnedOff())
    return;
  const std::lock_guard guard(storeLock());
  SettingsFile& store = appSettings();
  if (which == ProxyClear::IfOurs && !store.value(u"proxy/ours"_s).toBool())
    return;
  os::prepareCrashRestore({});
  const auto inet = registry(kInetKey);
  // Any non-zero "ProxyEnable" comes back as 1.
  inet->setValue(u"ProxyEnable"_s, store.value(u"proxy/prevEnable"_s, 0).toInt() != 0 ? 1 : 0);
  putValueBack(*inet, store, u"ProxyServer"_s, u"proxy/prevHasServer"_s, u"proxy/prevServer"_s);
  putValueBack(*inet, store, u"ProxyOverride"_s, u"proxy/prevHasOverride"_s, u"proxy/prevOverride"_s);
  if (store.value(u"proxy/prevHasPac"_s).toBool())
    inet->setValue(u"AutoConfigURL"_s, store.value(u"proxy/prevPac"_s).toString());
  inet->sync();
  setRestoreOnLogon(false);
  os::announceProxySettingsChanged();
  store.remove(u"proxy"_s);
  store.sync();
}

bool isStaleSystemProxy() {
  if (isTurnedOff())
    return false;
  const std::lock_guard guard(storeLock());
  return appSettings().value(u"proxy/ours"_s).toBool();
}

int restoreProxyAndExit(const QString& dataDir) {
  if (!dataDir.isEmpty())
    setStateDirOverride(dataDir);
  clearSystemProxy(ProxyClear::IfOurs);
  return 0;
}

void testhooks::setProxyStepHook(std::function<void(ProxyStep)> hook) {
  g_proxyStepHook = std::move(hook);
}

}  // namespace davad::platform
