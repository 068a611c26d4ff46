#include "platform/shellsupport.h"
#include "require.h"
#include "ui/shell/commandline.h"

#include <cstddef>
#include <cstdint>

using namespace davad;
using namespace davad::ui;

// The input holds the arguments after the program path, separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList raw{QStringLiteral("/opt/davad/davad-vpn")};
  raw += text.split(QChar(0));
  const CommandLine line = parseCommandLine(raw);

  if (!line.startLink.isEmpty()) {
    // The link wins over every option.
    require(line.early == EarlyExit::None && line.restoreDir.isEmpty());
    require(line.startLink == line.startLink.trimmed() && !line.startLink.startsWith(u"--"));
    bool given = false;
    for (qsizetype i = 1; i < raw.size(); ++i)
      given = given || raw.at(i).trimmed() == line.startLink;
    require(given);
  }
  if (line.early == EarlyExit::RestoreProxy) {
    const qsizetype at = raw.indexOf(QStringLiteral("--restore-proxy"), 1);
    require(at > 0 && line.restoreDir == raw.value(at + 1));
    (void)platform::isNetworkPath(line.restoreDir);
  } else {
    require(line.restoreDir.isEmpty());
  }
  return 0;
}
