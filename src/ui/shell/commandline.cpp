#include "ui/shell/commandline.h"

#include <optional>

#include "import/links.h"
#include "platform/shellsupport.h"

namespace davad::ui {

namespace {

bool isDeepLink(const QString& text) {
  return text.startsWith(QLatin1String("vodevuvo:"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("davad:"), Qt::CaseInsensitive);
}

QString findStartLink(const QStringList& raw) {
  for (qsizetype i = 1; i < raw.size(); ++i) {
    const QString argument = raw.at(i).trimmed();
    if (argument.startsWith(QLatin1String("--")))
      continue;
    if (isDeepLink(argument) || looksLikeShareLink(argument))
      return argument;
  }
  return {};
}

bool hasOption(const QStringList& raw, QLatin1String longName, QLatin1String shortName) {
  for (qsizetype i = 1; i < raw.size(); ++i)
    if (raw.at(i) == longName || raw.at(i) == shortName)
      return true;
  return false;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& raw) {
  CommandLine line;
  line.startLink = findStartLink(raw);
  if (!line.startLink.isEmpty())
    return line;
  if (hasOption(raw, QLatin1String("--version"), QLatin1String("-v"))) {
    line.early = EarlyExit::Version;
  } else if (hasOption(raw, QLatin1String("--help"), QLatin1String("-h"))) {
    line.early = EarlyExit::Help;
  } else {
    const qsizetype at = raw.indexOf(QLatin1String("--restore-proxy"), 1);
    if (at > 0) {
      line.early = EarlyExit::RestoreProxy;
      line.restoreDir = raw.value(at + 1);
    }
  }
  return line;
}

QStringList rawArguments(int argc, char** argv) {
  if (std::optional<QStringList> split = platform::commandLineArguments())
    return *split;
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments.append(argv[i] ? QString::fromLocal8Bit(argv[i]) : QString());
  return arguments;
}

QByteArray versionText() {
  return QByteArrayLiteral("Davad VPN " DAVAD_VERSION "\n");
}

QByteArray usageText() {
  return QByteArrayLiteral(
      "Davad VPN " DAVAD_VERSION
      "\n"
      "Usage: davad-vpn [--minimized] [vodevuvo://add/<subscription URL> | <server key>]\n"
      "       davad-vpn --quit       close the running instance (restores the system proxy)\n"
      "       davad-vpn --version\n");
}

}  // namespace davad::ui
