#include "platform/autostart.h"

#include <QDir>

#include "platform/programpath.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {
const QString kRunKey = uR"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)"_s;
const QString kAppValue = u"VodevUVO"_s;
}  // namespace

void setAutoStart(bool on) {
  const auto run = registry(kRunKey);
  if (on)
    run->setValue(kAppValue, u"\"%1\" --autostart"_s.arg(QDir::toNativeSeparators(programFilePath())));
  else
    run->remove(kAppValue);
}

bool isAutoStart() {
  return registry(kRunKey)->contains(kAppValue);
}

}  // namespace davad::platform
