#include <algorithm>
#include <string>

#include "child.h"
#include "platform/os/apps.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

using davad::os::imagePath;
using davad::os::processSnapshot;
using davad::os::windowTitles;

namespace {

void snapshotShowsThisProcess(lane::Check& check) {
  const auto snapshot = processSnapshot();
  if (!check.expect(snapshot.has_value(), "no snapshot"))
    return;
  const std::wstring path = lane::ownPath();
  const std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
  const auto self = std::find_if(snapshot->begin(), snapshot->end(),
                                 [](const auto& entry) { return entry.pid == GetCurrentProcessId(); });
  if (!check.expect(self != snapshot->end(), "this process is not in the snapshot"))
    return;
  check.expect(self->exeName == file, "listed as \"" + lane::narrow(self->exeName) + "\"");
  const auto image = imagePath(GetCurrentProcessId());
  check.expect(image == path, "image path \"" + lane::narrow(image.value_or(L"none")) + "\"");
  check.expect(!imagePath(0xFFFFFFF0u), "a pid that does not exist has an image path");
}

struct WindowCase {
  const char* what;
  bool visible;
  bool owned;
  std::wstring title;
  const wchar_t* expected;  // null: the process has no title
};

HWND makeWindow(const std::wstring& title, bool visible, HWND owner) {
  const HWND window = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, owner,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window && visible)
    ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

void titlesOfOwnWindows(lane::Check& check) {
  const std::wstring longTitle(300, L'x');
  const std::wstring cutTitle(255, L'x');
  const WindowCase cases[] = {
      {"a visible titled window", true, false, L"Davad lane", L"Davad lane"},
      {"a hidden window", false, false, L"Hidden", nullptr},
      {"an owned window", true, true, L"Owned", nullptr},
      {"a visible window without a title", true, false, L"", nullptr},
      {"a title of 300 characters", true, false, longTitle, cutTitle.c_str()},
  };
  for (const WindowCase& c : cases) {
    // The owner stays hidden, so only the owned window could qualify.
    const HWND owner = c.owned ? makeWindow(L"Owner", false, nullptr) : nullptr;
    const HWND window = makeWindow(c.title, c.visible, owner);
    if (!window) {
      check.skip("no window can be made here (error " + std::to_string(GetLastError()) + ")");
      return;
    }
    const auto titles = windowTitles();
    const auto found = titles.find(GetCurrentProcessId());
    if (c.expected)
      check.expect(found != titles.end() && found->second == c.expected,
                   std::string(c.what) + ": title \"" +
                       (found == titles.end() ? std::string("none") : lane::narrow(found->second)) + "\"");
    else
      check.expect(found == titles.end(), std::string(c.what) + " was listed");
    DestroyWindow(window);
    if (owner)
      DestroyWindow(owner);
  }
}

const bool registered = lane::addRows({
    {"apps: the snapshot lists this process with its image path", snapshotShowsThisProcess},
    {"apps: titles of visible owner-less windows, cut at 255", titlesOfOwnWindows},
});

}  // namespace
