#include "platform/urlscheme.h"

#include <QDir>

#include "platform/programpath.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

void registerUrlScheme() {
  const QString command = u"\"%1\" \"%2\""_s.arg(QDir::toNativeSeparators(programFilePath()), u"%1"_s);
  for (const QString& scheme : {u"vodevuvo"_s, u"davad"_s}) {
    const auto key = registry(uR"(HKEY_CURRENT_USER\Software\Classes\)"_s + scheme);
    // Another copy of the program elsewhere registered its own path: take the links over.
    if (key->value(u"shell/open/command/."_s).toString() == command)
      continue;
    key->setValue(u"."_s, u"URL:Davad VPN"_s);
    key->setValue(u"URL Protocol"_s, QString());
    key->setValue(u"shell/open/command/."_s, command);
  }
}

}  // namespace davad::platform
