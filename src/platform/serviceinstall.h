#pragma once

#include <QString>
#include <functional>

class QObject;

namespace davad {

// How an install or remove command of the service ended: the exit code of
// the service executable, or TimedOut made by the client. Any other value is
// a Windows error code passed on unchanged.
enum class ServiceSetupCode : int {
  Ok = 0,
  CopyFailed = 2,
  CoreFilesMismatch = 3,
  AccessDenied = 5,
  Cancelled = 1223,
  TimedOut = 1460,
};

}  // namespace davad

namespace davad::platform {

// Whether the Davad VPN service is installed. Always false while
// DAVAD_SERVICE_PIPE is set: a test service then stands in for it.
bool serviceInstalled();

// Runs the service executable beside the program with administrator rights to
// install (`install`) or remove the service. False when it could not start,
// with the Russian reason in `*error` (when given). Otherwise true, and later
// `done` gets a ServiceSetupCode value in the thread of `context`; never after
// `context` is destroyed, and never without a context or callback.
bool runServiceCommandElevated(bool install, QString* error, QObject* context, std::function<void(int)> done);

}  // namespace davad::platform
