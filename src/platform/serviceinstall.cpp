#include "platform/serviceinstall.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "platform/os/service.h"
#include "platform/programpath.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

constexpr int kPollMs = 250;
// 120 s of polls; the command is then given up, though it is left running.
constexpr int kMaxPolls = 480;
constexpr std::uint32_t kErrorCancelled = 1223;

int code(ServiceSetupCode value) {
  return static_cast<int>(value);
}

void setError(QString* error, const QString& text) {
  if (error)
    *error = text;
}

// Reports the exit code of the command once it ends, or TimedOut.
void pollUntilExit(os::ProcessHandle process, QObject* context, std::function<void(int)> done) {
  auto* timer = new QTimer(context);
  timer->setObjectName(u"serviceCommandPoll"_s);
  timer->setInterval(kPollMs);
  QObject::connect(timer, &QObject::destroyed, [process] { os::closeProcess(process); });
  QObject::connect(timer, &QTimer::timeout, context,
                   [timer, process, done = std::move(done), polls = 0]() mutable {
                     std::optional<int> result;
                     const os::ProcessExit exit = os::pollExit(process);
                     if (exit.ended)
                       result = exit.code ? static_cast<int>(*exit.code) : code(ServiceSetupCode::TimedOut);
                     else if (++polls >= kMaxPolls)
                       result = code(ServiceSetupCode::TimedOut);
                     if (!result)
                       return;
                     timer->stop();
                     timer->deleteLater();
                     done(*result);
                   });
  timer->start();
}

// Without a process to wait for, the outcome is whether the service has reached the requested state.
void reportReachedState(bool install, QObject* context, std::function<void(int)> done) {
  QMetaObject::invokeMethod(
      context,
      [install, done = std::move(done)] {
        done(serviceInstalled() == install ? code(ServiceSetupCode::Ok) : code(ServiceSetupCode::TimedOut));
      },
      Qt::QueuedConnection);
}

}  // namespace

bool serviceInstalled() {
  if (qEnvironmentVariableIsSet("DAVAD_SERVICE_PIPE"))
    return false;
  return os::serviceExists(L"VodevUVOService");
}

bool runServiceCommandElevated(bool install, QString* error, QObject* context,
                               std::function<void(int)> done) {
  const QString executable = QDir::toNativeSeparators(programDirPath() + u"/davad-vpn-service.exe"_s);
  if (!QFileInfo(executable).isFile()) {
    setError(error,
             u"Рядом с программой нет файла службы (davad-vpn-service.exe). Распакуйте архив целиком или "
             u"переустановите приложение."_s);
    return false;
  }
  const os::ElevatedStart start =
      os::startElevated(executable.toStdWString(), install ? L"--install" : L"--uninstall");
  if (!start.started) {
    setError(error, start.error == kErrorCancelled
                        ? u"Запрос прав администратора отклонён — служба не изменена"_s
                        : u"Windows не дала запустить установку службы (ошибка %1)"_s.arg(start.error));
    return false;
  }
  if (!done || !context)
    os::closeProcess(start.process);
  else if (start.process == 0)
    reportReachedState(install, context, std::move(done));
  else
    pollUntilExit(start.process, context, std::move(done));
  return true;
}

}  // namespace davad::platform
