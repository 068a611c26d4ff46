#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The client's command line: the link to open and the options that end the
// process before anything else starts.
namespace davad::ui {

enum class EarlyExit { None, Version, Help, RestoreProxy };

struct CommandLine {
  // The first argument that is a deep link or a share link, trimmed; empty when none.
  QString startLink;
  // Never set when there is a start link: the link wins over every option.
  EarlyExit early = EarlyExit::None;
  // The argument after the first "--restore-proxy", untrimmed; empty when none.
  QString restoreDir;
};

// Reads the raw arguments, the program path first.
CommandLine parseCommandLine(const QStringList& raw);

// The arguments as the system split the command line, else argv decoded from
// the local 8-bit code page.
QStringList rawArguments(int argc, char** argv);

QByteArray versionText();
QByteArray usageText();

}  // namespace davad::ui
