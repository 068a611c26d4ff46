#include "import/links.h"
#include "import/links_p.h"
#include "model/util_text.h"

#include "model/dart_text.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr qsizetype maxTripleLength = 19;
constexpr qint64 maxPaddingSum = 65553;

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isKeyChar(QChar c) {
  return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// "100-35-35": three fields of 1 to 5 ASCII digits.
std::optional<std::array<qint64, 3>> parseTriple(const QString& part) {
  const QStringList fields = part.split(QLatin1Char('-'));
  if (fields.size() != 3)
    return std::nullopt;
  std::array<qint64, 3> numbers{};
  for (int i = 0; i < 3; ++i) {
    const QString& field = fields.at(i);
    if (field.isEmpty() || field.size() > 5 || !std::all_of(field.begin(), field.end(), isAsciiDigit))
      return std::nullopt;
    numbers[i] = field.toLongLong();
  }
  return numbers;
}

// A key is an X25519 (43) or ML-KEM-768 (1579) value in unpadded URL-safe base64.
bool isKey(const QString& part) {
  return (part.size() == 43 || part.size() == 1579) && std::all_of(part.begin(), part.end(), isKeyChar);
}

}  // namespace

bool isValidVlessEncryption(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() < 4 || parts.at(0) != u"mlkem768x25519plus"_s)
    return false;
  if (parts.at(1) != u"native"_s && parts.at(1) != u"xorpub"_s && parts.at(1) != u"random"_s)
    return false;
  if (parts.at(2) != u"0rtt"_s && parts.at(2) != u"1rtt"_s)
    return false;

  qsizetype i = 3;
  qint64 paddingSum = 0;
  for (qsizetype triple = 0; i < parts.size() && parts.at(i).size() <= maxTripleLength; ++i, ++triple) {
    const auto numbers = parseTriple(parts.at(i));
    if (!numbers)
      return false;
    const auto [first, second, third] = *numbers;
    if (triple == 0 && (first < 100 || second < 35 || third < 35))
      return false;
    if (triple % 2 == 0) {
      paddingSum += std::max(second, third);
      if (paddingSum > maxPaddingSum)
        return false;
    }
  }
  if (i == parts.size())
    return false;
  return std::all_of(parts.begin() + i, parts.end(), isKey);
}

namespace links {

Profile parseVless(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  if (uri.userInfo.isEmpty())
    throw FormatError(u"VLESS без UUID"_s);
  std::optional<QString> encryption = uri.q({u"encryption"_s});
  if (encryption && dart::toLower(*encryption) == u"none"_s)
    encryption.reset();
  if (encryption && !isValidVlessEncryption(*encryption))
    throw FormatError(u"VLESS: некорректный параметр encryption"_s);

  Profile profile = base(proto::vless, uri);
  profile.uuid = safeDecode(uri.userInfo);
  profile.flow = uri.q({u"flow"_s});
  profile.encryption = encryption;
  profile.packetEncoding = uri.q({u"packetEncoding"_s});
  profile.tls = parseTls(uri, u"none"_s);
  profile.transport = parseTransport(uri);
  return profile;
}

}  // namespace links

}  // namespace davad
