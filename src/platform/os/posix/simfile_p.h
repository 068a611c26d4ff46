#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one road to the stand-in's files: `name` is a path of plain names below
// the root ("flags/elevated"). Every folder on the way is entered only as a
// real folder and the file itself only as a regular file, never through a
// link, never waiting on a pipe; nothing is reached while the root has a
// fault (sim.h).
namespace davad::os::sim {

// No stand-in file is read past this; an append to one that reached it
// starts the file afresh.
inline constexpr std::size_t kFileMaxBytes = 1 << 20;

// The content of the regular file `name`; none when there is none, when
// something else stands there or when it is larger than the bound.
std::optional<std::string> readFile(std::string_view name);
// Its lines, without their line feeds.
std::vector<std::string> readLines(std::string_view name);
// The 32-bit number its text starts with; none when it has none.
std::optional<std::uint32_t> readNumber(std::string_view name);
// Appends `bytes` to the regular file `name`, made (its owner's only) with
// its folders when missing. False when that was refused.
bool appendToFile(std::string_view name, std::string_view bytes);
// Replaces the content of the regular file `name` with `bytes`, made like
// appendToFile's. False when that was refused.
bool replaceFile(std::string_view name, std::string_view bytes);
// Keeps `number` as the text of the file `name`, or removes it for none.
void writeNumber(std::string_view name, std::optional<std::uint32_t> number);
// Removes the entry `name` unless it is a folder: a link goes as a link.
void removeFile(std::string_view name);
// A regular file stands at `name`.
bool hasFile(std::string_view name);

}  // namespace davad::os::sim
