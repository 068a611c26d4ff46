// Stand-in for the sing-box and Xray executables. It takes its identity from
// its own file name ("sing-box", "xray", with ".exe" on Windows) and its
// behaviour from "fakecore.json" beside it:
//   { "<core>": { "version": "text printed for version",
//                 "versionHangMs": 60000 (writes "version-<core>.pid", then hangs before printing),
//                 "<role>": { "lines": [...], "partial": "...",
//                             "listen": "now" | "late" | "never", "listenDelayMs": 300,
//                             "exitCode": 3, "exitAfterMs": 0, "exitOnConnect": false, "proxy": {...} } } }
// A port it cannot listen on ends it at once, with the line and the exit code of the real core.
// "proxy" makes it an HTTP proxy for latency probes (see fakecore_proxy.h).
// With "exitOnConnect" it exits with "exitCode" once something connects to its port.
// For "run" it writes "record-<role>-<core>.json" beside itself with what it saw.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "fakecore_proxy.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Replaced in one step, so a test never reads a half-written record.
void writeJson(const QString& path, const QJsonObject& object) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(object).toJson());
    file.commit();
  }
}

void print(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The first inbound's port, in the sing-box or the Xray form.
int inboundPort(const QJsonObject& config) {
  const QJsonObject inbound = config.value(u"inbounds"_s).toArray().first().toObject();
  return inbound.contains(u"listen_port"_s) ? inbound.value(u"listen_port"_s).toInt()
                                            : inbound.value(u"port"_s).toInt();
}

// The owner, group and other bits as a Unix mode (0600); Qt keeps each
// class in a hex digit of its own.
int unixMode(QFile::Permissions permissions) {
  const int bits = permissions.toInt();
  return ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
}

// What the real core prints, and the code it exits with, when its inbound's
// port is taken.
int portTaken(const QString& core, int port) {
  const QString listen = u"listen tcp 127.0.0.1:%1: bind: address already in use\n"_s.arg(port);
  if (core == u"xray"_s) {
    print(
        u"Failed to start: main: failed to start server > app/proxyman/inbound: failed to listen TCP on %1 > %2"_s
            .arg(QString::number(port), listen));
    return 23;
  }
  print(u"FATAL[0000] start service: start inbound/mixed[mixed-in]: "_s + listen);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString core = QFileInfo(app.applicationFilePath()).fileName().remove(u".exe"_s);
  const QDir dir(app.applicationDirPath());
  const QJsonObject control = readJson(dir.filePath(u"fakecore.json"_s)).value(core).toObject();
  const QStringList args = app.arguments().mid(1);

  if (args == QStringList{u"version"_s}) {
    if (control.contains(u"versionHangMs"_s)) {
      writeJson(dir.filePath(u"version-%1.pid"_s.arg(core)), {{u"pid"_s, app.applicationPid()}});
      QThread::msleep(control.value(u"versionHangMs"_s).toInt());
    }
    const QString standard =
        core == u"xray"_s ? u"Xray 25.1.30 (Xray, Penetrates Everything.) 4b5b2ca (go1.23.5 linux/amd64)\n"_s
                          : u"sing-box version 1.11.4\n\nEnvironment: go1.23.6 linux/amd64\n"_s;
    print(control.contains(u"version"_s) ? control.value(u"version"_s).toString() : standard);
    return 0;
  }

  const QStringList shape = core == u"xray"_s ? QStringList{u"run"_s, u"-c"_s}
                                              : QStringList{u"run"_s, u"--disable-color"_s, u"-c"_s};
  if (args.size() != shape.size() + 1 || args.mid(0, shape.size()) != shape) {
    print(u"fakecore: unexpected arguments\n"_s);
    return 64;
  }
  const QString configPath = args.last();
  const QString role = QFileInfo(configPath).fileName().section(QLatin1Char('-'), 0, 0);
  const QJsonObject behaviour = control.value(role).toObject();

  QFile configFile(configPath);
  QByteArray configBytes;
  if (configFile.open(QIODevice::ReadOnly))
    configBytes = configFile.readAll();

  const QString recordPath = dir.filePath(u"record-%1-%2.json"_s.arg(role, core));
  QJsonObject record{
      {u"argv"_s, QJsonArray::fromStringList(args)},
      {u"cwd"_s, QDir::currentPath()},
      {u"asset"_s, qEnvironmentVariable("XRAY_LOCATION_ASSET")},
      {u"config"_s, QString::fromUtf8(configBytes)},
      {u"mode"_s, unixMode(QFile::permissions(configPath))},
      {u"pid"_s, app.applicationPid()},
      {u"startedAt"_s, QDateTime::currentMSecsSinceEpoch()},
  };
  writeJson(recordPath, record);

  for (const QJsonValue& line : behaviour.value(u"lines"_s).toArray())
    print(line.toString() + u"\n"_s);
  print(behaviour.value(u"partial"_s).toString());

  ProxyServer server(behaviour.value(u"proxy"_s).toObject());
  const int port = inboundPort(QJsonDocument::fromJson(configBytes).object());
  // The exit code when the port is taken, 0 once listening.
  auto listen = [&] {
    // Taken before listening: whatever the runner starts once it sees the
    // listener starts later than this.
    const qint64 listenedAt = QDateTime::currentMSecsSinceEpoch();
    if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
      return portTaken(core, port);
    record.insert(u"listenedAt"_s, listenedAt);
    writeJson(recordPath, record);
    return 0;
  };
  const QString mode = behaviour.value(u"listen"_s).toString(u"now"_s);
  if (mode == u"now"_s) {
    if (const int code = listen())
      return code;
  } else if (mode == u"late"_s) {
    QTimer::singleShot(behaviour.value(u"listenDelayMs"_s).toInt(300), [&] {
      if (const int code = listen())
        QCoreApplication::exit(code);
    });
  }

  if (behaviour.contains(u"exitCode"_s)) {
    const int code = behaviour.value(u"exitCode"_s).toInt();
    const auto exit = [code] { QCoreApplication::exit(code); };
    if (behaviour.value(u"exitOnConnect"_s).toBool())
      QObject::connect(&server, &QTcpServer::newConnection, &app, exit);
    else
      QTimer::singleShot(behaviour.value(u"exitAfterMs"_s).toInt(0), exit);
  }
  return app.exec();
}
