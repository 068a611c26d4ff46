#include "platform/autostart.h"

#include <QDir>

#include "platform/programpath.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {
const QString kRunKey = uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)"_s;
const QString kApprovedKey =
    uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)"_s;
const QString kAppValue = u"VodevUVO"_s;

// Task Manager and the Settings app switch a logon entry off here and leave
// the entry itself in place; an odd first byte means off.
bool switchedOffByUser() {
  const QByteArray state = registryBinary(kApprovedKey, kAppValue);
  return !state.isEmpty() && (static_cast<unsigned char>(state.at(0)) & 1) != 0;
}

}  // namespace

void setAutoStart(bool on) {
  const auto run = registry(kRunKey);
  if (!on) {
    run->remove(kAppValue);
    return;
  }
  run->setValue(kAppValue, u"\"%1\" --autostart"_s.arg(QDir::toNativeSeparators(programFilePath())));
  // Without its switch Windows counts the entry as on.
  const auto approved = registry(kApprovedKey);
  if (approved->contains(kAppValue))
    approved->remove(kAppValue);
}

bool isAutoStart() {
  return registry(kRunKey)->contains(kAppValue) && !switchedOffByUser();
}

}  // namespace davad::platform
