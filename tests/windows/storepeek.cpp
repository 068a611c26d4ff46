// Opens a store file as Windows would for its user, apart from the client's
// own code: the "DPAPI1" mark, then CryptUnprotectData over the rest. Prints
// the text it protects, or why it cannot, with exit code 1.
//   storepeek.exe FILE
#include <windows.h>

#include <dpapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: storepeek FILE\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "%s cannot be opened\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);

  static const char kMark[] = "DPAPI1";
  const size_t markSize = sizeof kMark - 1;
  if (bytes.size() < markSize || std::memcmp(bytes.data(), kMark, markSize) != 0) {
    std::fputs("the file does not begin with DPAPI1\n", stderr);
    return 1;
  }
  DATA_BLOB in{static_cast<DWORD>(bytes.size() - markSize), bytes.data() + markSize};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) {
    std::fprintf(stderr, "CryptUnprotectData failed with error %lu\n", GetLastError());
    return 1;
  }
  std::fwrite(out.pbData, 1, out.cbData, stdout);
  std::fputc('\n', stdout);
  LocalFree(out.pbData);
  return 0;
}
