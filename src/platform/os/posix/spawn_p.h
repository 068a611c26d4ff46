#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/os/posix/utf8_p.h"

extern char** environ;

namespace davad::os::posix {

// Starts `args` followed by the blank-separated words of `parameters`, as a
// shell-less stand-in for a Windows command line; 0 or the spawn error.
inline int spawnWithWords(std::vector<std::string> args, const std::wstring& parameters, pid_t* pid) {
  std::istringstream words(utf8::fromWide(parameters));
  for (std::string word; words >> word;)
    args.push_back(word);
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  return posix_spawn(pid, argv[0], nullptr, nullptr, argv.data(), environ);
}

}  // namespace davad::os::posix
