#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "platform/os/file.h"
#include "platform/os/service.h"
#include "platform/os/shell.h"
#include "runner.h"
#include "seams.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace {

// A copy of the runner in a folder and under a name with spaces.
std::wstring childProgram() {
  static const std::wstring path = [] {
    const std::wstring copy = lane::freshFolder(L"with space") + L"\\lane child.exe";
    CopyFileW(lane::ownPath().c_str(), copy.c_str(), FALSE);
    return copy;
  }();
  return path;
}

std::wstring recordingFile(const wchar_t* name) {
  const std::wstring file = lane::freshFolder(L"records") + L"\\" + name;
  DeleteFileW(file.c_str());
  SetEnvironmentVariableW(lane::kChildVariable, (L"record " + file).c_str());
  return file;
}

std::string joined(const std::vector<std::wstring>& list) {
  std::string text;
  for (const std::wstring& item : list)
    text += "[" + lane::narrow(item) + "]";
  return text;
}

// The parameters as callers build them, and what the program must receive.
const wchar_t kParameters[] = L"--flag \"two words\" \"say \\\"hi\\\"\" \"C:\\dir with space\\\\\" plain";
const std::vector<std::wstring> kReceived = {L"--flag", L"two words", L"say \"hi\"", L"C:\\dir with space\\",
                                             L"plain"};

bool receivedExactly(lane::Check& check, const char* how, const std::vector<std::wstring>& lines) {
  if (!check.expect(!lines.empty(), std::string(how) + ": the program never recorded its arguments"))
    return false;
  const std::vector<std::wstring> arguments(lines.begin() + 1, lines.end());
  return check.expect(arguments == kReceived, std::string(how) + ": received " + joined(arguments));
}

void shellStartsPassArgumentsIntact(lane::Check& check) {
  std::wstring file = recordingFile(L"open.txt");
  const davad::os::ShellStart open = davad::os::shellOpen(childProgram(), kParameters);
  if (check.expect(open.started, "shellOpen failed with " + std::to_string(open.error)))
    receivedExactly(check, "shellOpen", lane::readRecording(file, lane::kChildWaitMs));

  file = recordingFile(L"elevated.txt");
  const davad::os::ElevatedStart elevated = davad::os::startElevated(childProgram(), kParameters);
  SetEnvironmentVariableW(lane::kChildVariable, nullptr);
  if (!check.expect(elevated.started, "startElevated failed with " + std::to_string(elevated.error)))
    return;
  receivedExactly(check, "startElevated", lane::readRecording(file, lane::kChildWaitMs));
  if (!check.expect(elevated.process != 0, "startElevated gave no process to wait for"))
    return;
  davad::os::ProcessExit exit;
  for (int waited = 0; !exit.ended && waited < lane::kChildWaitMs; waited += 20) {
    exit = davad::os::pollExit(elevated.process);
    Sleep(exit.ended ? 0 : 20);
  }
  check.expect(exit.ended && exit.code == 0u, "the elevated program's exit was not seen");
  davad::os::closeProcess(elevated.process);
}

struct SplitCase {
  const wchar_t* tail;  // what follows the quoted program path
  std::vector<std::wstring> expected;
};

std::vector<std::wstring> splitInChild(const wchar_t* tail) {
  const std::wstring file = recordingFile(L"split.txt");
  std::wstring line = L"\"" + childProgram() + L"\" " + tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::vector<std::wstring> lines;
  if (CreateProcessW(childProgram().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    DWORD exit = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, lane::kChildWaitMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exit))
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    lines = lane::readRecording(file, 1000);
    // A child that crashed or hung after recording still fails the case.
    if (exit != 0)
      lines.push_back(L"(the child ended with code " + std::to_wstring(exit) + L")");
  }
  SetEnvironmentVariableW(lane::kChildVariable, nullptr);
  if (!lines.empty())
    lines.erase(lines.begin());
  return lines;
}

void commandLineSplitsByWindowsRules(lane::Check& check) {
  const SplitCase cases[] = {
      {L"a\\\\b \"c d\" \"e\\\"f\" \"\"", {L"a\\\\b", L"c d", L"e\"f", L""}},
      {L"--minimized --autostart", {L"--minimized", L"--autostart"}},
      // The registered open command quotes the link; a backslash before the closing quote.
      {L"\"davad://import/sub\\\"", {L"davad://import/sub\\"}},
      {L"\"VODEVUVO://x/y\\\\\"", {L"VODEVUVO://x/y\\\\"}},
      {L"\"davad://import/plain\"", {L"davad://import/plain"}},
      {L"davad://x\\\\y\\", {L"davad://x\\\\y\\"}},
      // Anything but a link keeps the system's reading.
      {L"\"C:\\dir\\\"", {L"C:\\dir\""}},
  };
  for (const SplitCase& c : cases) {
    const std::vector<std::wstring> split = splitInChild(c.tail);
    check.expect(split == c.expected, lane::narrow(c.tail) + " split as " + joined(split));
  }
}

// Closes and counts dialog boxes of this process while a start fails.
class DialogWatch {
 public:
  DialogWatch() : m_thread([this] { watch(); }) {}
  ~DialogWatch() {
    m_stop = true;
    m_thread.join();
  }
  int seen() const { return m_seen; }

 private:
  static BOOL CALLBACK closeDialog(HWND window, LPARAM watch) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t kind[32] = {};
    GetClassNameW(window, kind, 32);
    if (pid == GetCurrentProcessId() && std::wstring(kind) == L"#32770" && IsWindowVisible(window)) {
      ++reinterpret_cast<DialogWatch*>(watch)->m_seen;
      PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
  }
  void watch() {
    while (!m_stop) {
      EnumWindows(closeDialog, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }

  std::atomic<bool> m_stop{false};
  std::atomic<int> m_seen{0};
  std::thread m_thread;
};

void failedStartsShowNoBox(lane::Check& check) {
  const std::wstring missing = lane::freshFolder(L"empty") + L"\\no such program.exe";
  DialogWatch watch;
  const davad::os::ShellStart open = davad::os::shellOpen(missing, L"");
  check.expect(!open.started && open.error == ERROR_FILE_NOT_FOUND,
               "shellOpen of a missing program: error " + std::to_string(open.error));
  check.expect(lane::seams::lastShellExecuteMask() & SEE_MASK_FLAG_NO_UI,
               "shellOpen lets the shell show a box");
  const davad::os::ElevatedStart elevated = davad::os::startElevated(missing, L"--install");
  check.expect(!elevated.started && elevated.error == ERROR_FILE_NOT_FOUND,
               "startElevated of a missing program: error " + std::to_string(elevated.error));
  check.expect(lane::seams::lastShellExecuteMask() & SEE_MASK_FLAG_NO_UI,
               "startElevated lets the shell show a box");
  check.expect(watch.seen() == 0, "the shell showed " + std::to_string(watch.seen()) + " boxes of its own");
}

const bool registered = lane::addRows({
    {"shell: shellOpen and startElevated pass spaces and quotes intact", shellStartsPassArgumentsIntact},
    {"shell: the command line splits by Windows rules, quoted links intact", commandLineSplitsByWindowsRules},
    {"shell: a failed start shows no box of the shell's own", failedStartsShowNoBox},
});

}  // namespace
