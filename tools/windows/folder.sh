#!/usr/bin/env bash
# Lays out the folder a Windows user gets: the program, the DLLs it loads
# (Qt's, libsodium's, MinGW's runtime) and Qt's plugins for the platform, SVG
# images and TLS, and an empty "cores" folder that says what goes there.
# System DLLs are Windows' own and stay out.
#   tools/windows/folder.sh PROGRAM TOOLKIT FOLDER
set -euo pipefail
program=$1 toolkit=$2 folder=$3
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
runtime_dirs=("$toolkit/bin" /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
plugins=(platforms/qwindows.dll imageformats/qsvg.dll tls/qschannelbackend.dll)

rm -rf "$folder.new"
mkdir -p "$folder.new/cores"
cp "$program" "$folder.new/"
for plugin in "${plugins[@]}"; do
  mkdir -p "$folder.new/$(dirname "$plugin")"
  cp "$toolkit/plugins/$plugin" "$folder.new/$plugin"
done

# The DLLs each binary imports, followed until nothing new is found.
find_dll() {
  local dir
  for dir in "${runtime_dirs[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  return 1
}
pending=("$folder.new/$(basename "$program")")
for plugin in "${plugins[@]}"; do pending+=("$folder.new/$plugin"); done
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -f "$folder.new/$dll" ] && continue
    source=$(find_dll "$dll") || continue
    cp "$source" "$folder.new/$dll"
    pending+=("$folder.new/$dll")
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done

# The MinGW runtime comes with its symbols: users get none.
find "$folder.new" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
cp "$here/cores-readme.txt" "$folder.new/cores/README.txt"
rm -rf "$folder"
mv "$folder.new" "$folder"
