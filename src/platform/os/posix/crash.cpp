#include "platform/os/crash.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/os/posix/utf8_p.h"

namespace davad::os {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

CrashRestore g_restore = nullptr;
struct sigaction g_previous[std::size(kCrashSignals)];

void onCrash(int number) {
  // Hand the signal back to whoever handled it before (the default action or a
  // sanitizer): raised again here, it arrives there once this handler returns.
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == number)
      sigaction(number, &g_previous[i], nullptr);
  }
  if (g_restore)
    g_restore();
  raise(number);
}

// Changed only under stateLock; `g_ready` keeps a crash on the preparing
// thread itself away from a half-made list.
std::vector<RegistryWrite> g_prepared;
std::atomic<bool> g_ready{false};

// The stand-in's registry keys are INI files in the toolkit's format; its
// values here are plain names, quoted text and decimal numbers.
std::string iniLine(const RegistryWrite& write) {
  std::string line = utf8::fromWide(write.name) + '=';
  if (write.kind == RegistryWrite::Kind::Number)
    return line + std::to_string(write.number);
  line += '"';
  for (const char c : utf8::fromWide(write.text)) {
    if (c == '"' || c == '\\')
      line += '\\';
    line += c;
  }
  return line + '"';
}

// The stand-in need not be crash-safe: it rewrites the whole file.
void apply(const RegistryWrite& write) {
  const std::string path = utf8::fromWide(write.key);
  const std::string name = utf8::fromWide(write.name) + '=';
  std::ifstream in(path);
  std::ostringstream general;
  std::ostringstream others;
  bool inGeneral = true;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[')
      inGeneral = line == "[General]";
    if (inGeneral && (line.empty() || line.front() == '[' || line.rfind(name, 0) == 0))
      continue;
    (inGeneral ? general : others) << line << '\n';
  }
  in.close();
  if (write.kind != RegistryWrite::Kind::Remove)
    general << iniLine(write) << '\n';
  const std::string kept = "[General]\n" + general.str() + others.str();
  const std::string partial = path + ".crash";
  std::ofstream(partial, std::ios::trunc) << kept;
  std::rename(partial.c_str(), path.c_str());
}

}  // namespace

void installCrashFilter(CrashRestore restore) {
  g_restore = restore;
  [[maybe_unused]] static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &g_previous[i]);
    return true;
  }();
}

void prepareCrashRestore(const std::vector<RegistryWrite>& writes) {
  g_ready = false;
  g_prepared = writes;
  g_ready = !g_prepared.empty();
}

bool runPreparedRestore() {
  std::unique_lock lock(stateLock(), std::try_to_lock);
  if (!lock.owns_lock() || !g_ready)
    return false;
  for (const RegistryWrite& write : g_prepared)
    apply(write);
  return true;
}

}  // namespace davad::os
