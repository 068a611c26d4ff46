#include "platform/os/shared/appchoice.h"

#include <algorithm>
#include <set>

namespace davad::os {

namespace {

// File names compare without regard to case; this folds the letters that
// program names use: Latin (with Latin-1), Greek and Cyrillic.
wchar_t foldCase(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
      (c >= 0x410 && c <= 0x42F))
    return static_cast<wchar_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F)
    return static_cast<wchar_t>(c + 0x50);
  if (c == 0x130)  // capital I with dot above
    return L'i';
  return c;
}

std::wstring folded(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), foldCase);
  return text;
}

const std::set<std::wstring>& skippedNames() {
  // clang-format off
  static const std::set<std::wstring> names{
      L"system", L"registry", L"svchost.exe", L"csrss.exe", L"smss.exe", L"wininit.exe",
      L"winlogon.exe", L"services.exe", L"lsass.exe", L"dwm.exe", L"conhost.exe", L"fontdrvhost.exe",
      L"sihost.exe", L"ctfmon.exe", L"dllhost.exe", L"runtimebroker.exe", L"searchhost.exe",
      L"textinputhost.exe", L"startmenuexperiencehost.exe", L"shellexperiencehost.exe",
      L"applicationframehost.exe", L"taskhostw.exe", L"explorer.exe", L"davad-vpn.exe",
      L"davad-vpn-service.exe", L"xray.exe", L"sing-box.exe", L"[system process]", L"memory compression"};
  // clang-format on
  return names;
}

bool underWindowsFolder(const std::wstring& path) {
  const std::wstring prefix = L"c:\\windows\\";
  return path.size() >= prefix.size() && folded(path.substr(0, prefix.size())) == prefix;
}

bool sameName(const AppChoice& a, const AppChoice& b) {
  return folded(a.exeName) == folded(b.exeName);
}

void sortByName(std::vector<AppChoice>& apps) {
  std::sort(apps.begin(), apps.end(),
            [](const AppChoice& a, const AppChoice& b) { return folded(a.exeName) < folded(b.exeName); });
}

}  // namespace

std::vector<AppChoice> chooseRunningApps(const std::vector<ProcessEntry>& snapshot,
                                         const std::map<std::uint32_t, std::wstring>& titles,
                                         const ImagePathLookup& imagePath) {
  std::vector<AppChoice> windowed;
  std::vector<AppChoice> background;
  std::set<std::wstring> seen;
  for (const ProcessEntry& process : snapshot) {
    const std::wstring key = folded(process.exeName);
    const auto title = titles.find(process.pid);
    const bool hasWindow = title != titles.end();
    if (skippedNames().count(key) || (seen.count(key) && !hasWindow))
      continue;
    // An unreadable path leaves the name unseen, so a later process of the
    // same program can still supply it.
    const std::optional<std::wstring> path = imagePath(process.pid);
    if (!path || path->empty() || underWindowsFolder(*path))
      continue;
    AppChoice app{process.exeName, *path, hasWindow ? title->second : std::wstring()};
    if (!hasWindow)
      background.push_back(std::move(app));
    else if (std::none_of(windowed.begin(), windowed.end(),
                          [&](const AppChoice& listed) { return sameName(listed, app); }))
      windowed.push_back(std::move(app));
    seen.insert(key);
  }
  std::erase_if(background, [&](const AppChoice& app) {
    return std::any_of(windowed.begin(), windowed.end(),
                       [&](const AppChoice& w) { return sameName(w, app); });
  });
  sortByName(windowed);
  sortByName(background);
  windowed.insert(windowed.end(), background.begin(), background.end());
  return windowed;
}

}  // namespace davad::os
