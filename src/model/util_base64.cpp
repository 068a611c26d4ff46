#include "model/util_base64.h"
#include "model/dart_json.h"
#include "model/dart_text.h"

#include <QVarLengthArray>

#include <array>

namespace davad {

namespace {

constexpr signed char kInvalid = -1;
constexpr signed char kBlank = -2;

// The sextet of each ASCII unit in either alphabet, or what else the unit is.
constexpr std::array<signed char, 128> kAscii = [] {
  std::array<signed char, 128> table{};
  table.fill(kInvalid);
  for (int c = 0; c < 26; ++c) {
    table['A' + c] = static_cast<signed char>(c);
    table['a' + c] = static_cast<signed char>(26 + c);
  }
  for (int c = 0; c < 10; ++c)
    table['0' + c] = static_cast<signed char>(52 + c);
  table['+'] = table['-'] = 62;
  table['/'] = table['_'] = 63;
  for (const char blank : {'\t', '\n', '\v', '\f', '\r', ' '})
    table[static_cast<unsigned char>(blank)] = kBlank;
  return table;
}();

int classify(char16_t unit) {
  if (unit < 128)
    return kAscii[unit];
  return dart::isRegexSpace(unit) ? kBlank : kInvalid;
}

}  // namespace

std::optional<QString> tryB64(const QString& text) {
  // One pass through raw pointers: bodies of several megabytes come through here.
  const char16_t* const begin = QStringView(text).utf16();
  const auto beforeBlanks = [begin](const char16_t* at) {
    while (at != begin && classify(at[-1]) == kBlank)
      --at;
    return at;
  };
  const char16_t* end = beforeBlanks(begin + text.size());
  if (end == begin)
    return std::nullopt;
  // At most two "=" of padding close the text.
  if (end[-1] == u'=') {
    end = beforeBlanks(end - 1);
    if (end != begin && end[-1] == u'=')
      --end;
  }

  // Short texts, such as one link, are decoded on the stack.
  QVarLengthArray<char, 512> bytes((end - begin) / 4 * 3 + 2);
  char* out = bytes.data();
  quint32 bits = 0;
  int count = 0;
  for (const char16_t* unit = begin; unit != end; ++unit) {
    const int v = classify(*unit);
    if (v == kBlank)
      continue;
    if (v < 0)
      return std::nullopt;
    bits = (bits << 6) | quint32(v);
    if (++count == 4) {
      *out++ = char((bits >> 16) & 0xFF);
      *out++ = char((bits >> 8) & 0xFF);
      *out++ = char(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // A short final group must not carry bits beyond its last byte.
  if (count == 1)
    return std::nullopt;
  if (count == 3) {
    if (bits & 0x3)
      return std::nullopt;
    *out++ = char((bits >> 10) & 0xFF);
    *out++ = char((bits >> 2) & 0xFF);
  } else if (count == 2) {
    if (bits & 0xF)
      return std::nullopt;
    *out++ = char((bits >> 4) & 0xFF);
  }
  return dart::utf8Decode(QByteArrayView(bytes.constData(), out - bytes.constData()));
}

}  // namespace davad
