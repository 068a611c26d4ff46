#pragma once

// The system proxy as the tests see it: the values under Internet Settings and
// the logon restore entry in the stand-in registry, and a client process of
// their own (proxyhost) to crash or kill.

#include <QProcess>
#include <QString>
#include <QtTest>
#include <optional>

#include "platform/registry.h"

namespace davad::test {

inline const QString kInetKey =
    QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings)");
inline const QString kRunOnceKey =
    QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce)");

// nullopt: the value does not exist.
struct InetValues {
  std::optional<int> enable;
  std::optional<QString> server;
  std::optional<QString> bypass;
  std::optional<QString> pac;
  friend bool operator==(const InetValues&, const InetValues&) = default;
};

inline char* toString(const InetValues& values) {
  const auto text = [](const std::optional<QString>& value) {
    return value ? u'"' + *value + u'"' : QStringLiteral("absent");
  };
  const QString enable = values.enable ? QString::number(*values.enable) : QStringLiteral("absent");
  return QTest::toString(QStringLiteral("enable %1, server %2, override %3, pac %4")
                             .arg(enable, text(values.server), text(values.bypass), text(values.pac)));
}

inline InetValues readInet() {
  const auto inet = platform::registry(kInetKey);
  const auto text = [&](const QString& name) -> std::optional<QString> {
    return inet->contains(name) ? std::optional(inet->value(name).toString()) : std::nullopt;
  };
  InetValues values;
  if (inet->contains(QStringLiteral("ProxyEnable")))
    values.enable = inet->value(QStringLiteral("ProxyEnable")).toInt();
  values.server = text(QStringLiteral("ProxyServer"));
  values.bypass = text(QStringLiteral("ProxyOverride"));
  values.pac = text(QStringLiteral("AutoConfigURL"));
  return values;
}

inline void writeInet(const InetValues& values) {
  const auto inet = platform::registry(kInetKey);
  const auto put = [&](const QString& name, const std::optional<QVariant>& value) {
    if (value)
      inet->setValue(name, *value);
    else
      inet->remove(name);
  };
  put(QStringLiteral("ProxyEnable"), values.enable ? std::optional<QVariant>(*values.enable) : std::nullopt);
  put(QStringLiteral("ProxyServer"), values.server ? std::optional<QVariant>(*values.server) : std::nullopt);
  put(QStringLiteral("ProxyOverride"),
      values.bypass ? std::optional<QVariant>(*values.bypass) : std::nullopt);
  put(QStringLiteral("AutoConfigURL"), values.pac ? std::optional<QVariant>(*values.pac) : std::nullopt);
}

inline std::optional<QString> restoreEntry() {
  const auto runOnce = platform::registry(kRunOnceKey);
  const QString name = QStringLiteral("VodevUVORestoreProxy");
  return runOnce->contains(name) ? std::optional(runOnce->value(name).toString()) : std::nullopt;
}

// Generous for a loaded machine; a passing run never waits this long.
constexpr int kHostWaitMs = 30000;

// The environment of a proxyhost with its own data folder; empty `dataDir`
// leaves "DAVAD_DATA_DIR" unset.
inline QProcessEnvironment hostEnvironment(const QString& dataDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DAVAD_DATA_DIR"));
  if (!dataDir.isEmpty())
    env.insert(QStringLiteral("DAVAD_DATA_DIR"), dataDir);
  return env;
}

inline void startHost(QProcess& host, const QStringList& args, const QProcessEnvironment& env) {
  host.setProcessEnvironment(env);
  host.start(QStringLiteral(DAVAD_PROXYHOST), args);
}

// Runs a proxyhost to its end; its standard output, trimmed.
inline QByteArray runHost(const QStringList& args, const QProcessEnvironment& env) {
  QProcess host;
  startHost(host, args, env);
  if (!host.waitForFinished(kHostWaitMs) || host.exitStatus() != QProcess::NormalExit ||
      host.exitCode() != 0) {
    QTest::qFail(qPrintable(QStringLiteral("proxyhost %1 failed: %2")
                                .arg(args.join(u' '), QString::fromLocal8Bit(host.readAllStandardError()))),
                 __FILE__, __LINE__);
    return {};
  }
  return host.readAllStandardOutput().trimmed();
}

}  // namespace davad::test
