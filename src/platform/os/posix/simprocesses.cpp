// The stand-in's process table: one process per line, its fields separated
// by tabs (pid, executable name, image path, window title), in UTF-8.
#include <sstream>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/posix/utf8_p.h"
#include "platform/os/simcontrol.h"

namespace davad::os::sim {

namespace {

// Tabs and line feeds would break the row apart.
std::string field(const std::wstring& text) {
  std::string bytes = utf8::fromWide(text);
  for (char& c : bytes) {
    if (c == '\t' || c == '\n' || c == '\r')
      c = ' ';
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<SimProcess>> processTable() {
  const std::optional<std::string> text = readFile(kProcesses);
  if (!text)
    return std::nullopt;
  std::vector<SimProcess> processes;
  std::istringstream file(*text);
  for (std::string line; std::getline(file, line);) {
    std::istringstream row(line);
    std::string pid, name, path, title;
    std::getline(row, pid, '\t');
    std::getline(row, name, '\t');
    std::getline(row, path, '\t');
    std::getline(row, title);
    try {
      processes.push_back({static_cast<std::uint32_t>(std::stoul(pid)), utf8::toWide(name),
                           utf8::toWide(path), utf8::toWide(title)});
    } catch (const std::exception&) {
      // A row without a number is no process.
    }
  }
  return processes;
}

void setProcessTable(const std::vector<SimProcess>& processes) {
  std::ostringstream file;
  for (const SimProcess& process : processes)
    file << process.pid << '\t' << field(process.exeName) << '\t' << field(process.imagePath) << '\t'
         << field(process.windowTitle) << '\n';
  replaceFile(kProcesses, file.str());
}

}  // namespace davad::os::sim
