// A client stand-in for tests: runs one sing-box core through a CoreRunner and
// prints "started" once it is ready. Arguments: cores folder, work folder, port.
#include <QCoreApplication>
#include <QJsonArray>
#include <cstdio>

#include "runtime/corerunner.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4)
    return 2;
  davad::CoreRunner runner({args[1], args[2]});
  QObject::connect(&runner, &davad::CoreRunner::started, &app, [] {
    std::puts("started");
    std::fflush(stdout);
  });
  QObject::connect(&runner, &davad::CoreRunner::failed, &app, [] { QCoreApplication::exit(1); });
  const int port = args[3].toInt();
  const QJsonObject inbound{{u"type"_s, u"mixed"_s}, {u"listen_port"_s, port}};
  runner.start({{davad::CoreKind::SingBox, u"main"_s, {{u"inbounds"_s, QJsonArray{inbound}}}, port}});
  return app.exec();
}
