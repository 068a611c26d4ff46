#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "child.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace lane {

namespace {

std::vector<Row>& table() {
  static std::vector<Row> rows;
  return rows;
}

constexpr unsigned kRowLimitMs = 120000;

std::atomic<const char*> g_currentRow{nullptr};
std::atomic<unsigned> g_rowStarted{0};

// A row that hangs (a box waiting for a click, a pipe nobody answers) fails
// the run instead of stalling it.
void watchForHangs() {
  std::thread([] {
    for (;;) {
      Sleep(1000);
      const char* row = g_currentRow;
      if (row && GetTickCount() - g_rowStarted > kRowLimitMs) {
        std::printf("FAIL %s: did not finish within %u s\n", row, kRowLimitMs / 1000);
        std::printf("ended early: a row hung\n");
        std::fflush(stdout);
        ExitProcess(1);
      }
    }
  }).detach();
}

// A row that crashes fails the run with its name rather than leaving a debugger
// waiting; a child of the lane ends with the exception's code, which the row
// that started it reads.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (isChild())
    ExitProcess(code);
  const char* row = g_currentRow;
  std::printf("FAIL %s: crashed with exception 0x%08lx\n", row ? row : "(between rows)", code);
  std::printf("ended early: a row crashed\n");
  std::fflush(stdout);
  ExitProcess(1);
}

}  // namespace

bool Check::expect(bool ok, const std::string& what) {
  if (!ok)
    m_failures.push_back(what);
  return ok;
}

void Check::skip(const std::string& reason) {
  m_skip = reason;
}

bool addRows(std::initializer_list<Row> rows) {
  table().insert(table().end(), rows.begin(), rows.end());
  return true;
}

std::string narrow(const std::wstring& text) {
  if (text.empty())
    return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace lane

int main() {
  // No box and no debugger for any process of the lane: the children, which
  // inherit the error mode, get the same crash report.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(lane::reportCrash);
  int childExit = 0;
  if (lane::runAsChild(&childExit))
    return childExit;
  lane::watchForHangs();
  std::sort(lane::table().begin(), lane::table().end(),
            [](const lane::Row& a, const lane::Row& b) { return std::strcmp(a.name, b.name) < 0; });
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  for (const lane::Row& row : lane::table()) {
    lane::Check check;
    lane::g_rowStarted = GetTickCount();
    lane::g_currentRow = row.name;
    row.run(check);
    lane::g_currentRow = nullptr;
    if (!check.failures().empty()) {
      ++failed;
      for (const std::string& failure : check.failures())
        std::printf("FAIL %s: %s\n", row.name, failure.c_str());
    } else if (!check.skipReason().empty()) {
      ++skipped;
      std::printf("SKIP %s: %s\n", row.name, check.skipReason().c_str());
    } else {
      ++passed;
    }
  }
  if (skipped > 0)
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
  else
    std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
