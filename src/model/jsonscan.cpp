#include "model/jsonscan.h"

#include "model/util_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace davad {

namespace {

constexpr int kMaxDepth = 200;
// A power of two, comfortably above the texts a store repeats.
constexpr std::size_t kPoolSlots = 2048;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Code points Qt's reader may treat in its own way: the byte-order mark, the
// surrogates and the noncharacters.
bool isAwkward(char32_t code) {
  return code == 0xFEFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF) ||
         (code & 0xFFFE) == 0xFFFE;
}

// The length of the strict UTF-8 sequence at `at`, or 0 when there is none
// or it reads as a code point Qt's reader treats in its own way.
int utf8Length(const unsigned char* at, const unsigned char* end) {
  char32_t code = 0;
  const int length = strictUtf8Sequence(at, end, code);
  return length > 0 && !isAwkward(code) ? length : 0;
}

}  // namespace

void JsonScanner::skipSpace() {
  while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
    ++m_at;
}

bool JsonScanner::expect(char c) {
  skipSpace();
  if (m_at == m_end || *m_at != c)
    return fail();
  ++m_at;
  return true;
}

char JsonScanner::peek() {
  skipSpace();
  if (m_failed || m_at == m_end)
    return 0;
  const char c = *m_at;
  if (c == '-' || isDigit(c))
    return '0';
  return c;
}

bool JsonScanner::enterObject() {
  if (!expect('{'))
    return false;
  m_first = true;
  return true;
}

bool JsonScanner::enterArray() {
  if (!expect('['))
    return false;
  m_first = true;
  return true;
}

bool JsonScanner::nextKey(std::string_view& key) {
  if (!nextItem('}') || !expect('"'))
    return false;
  const char* begin = m_at;
  while (m_at != m_end && *m_at != '"') {
    const auto c = static_cast<unsigned char>(*m_at);
    if (c < 0x20 || c >= 0x80 || c == '\\')
      return fail();
    ++m_at;
  }
  if (m_at == m_end)
    return fail();
  key = std::string_view(begin, static_cast<std::size_t>(m_at - begin));
  ++m_at;
  return expect(':');
}

bool JsonScanner::nextElement() {
  return nextItem(']');
}

bool JsonScanner::nextItem(char close) {
  if (m_failed)
    return false;
  skipSpace();
  if (m_at == m_end)
    return fail();
  if (*m_at == close) {
    ++m_at;
    m_first = false;
    return false;
  }
  if (!m_first && !expect(','))
    return false;
  m_first = false;
  return true;
}

bool JsonScanner::scanString(const char** begin, const char** end, bool* plain) {
  if (!expect('"'))
    return false;
  *begin = m_at;
  *plain = true;
  const auto* at = reinterpret_cast<const unsigned char*>(m_at);
  const auto* const stop = reinterpret_cast<const unsigned char*>(m_end);
  while (at != stop && *at != '"') {
    const unsigned char c = *at;
    if (c >= 0x20 && c < 0x80 && c != '\\') {
      ++at;
    } else if (c == '\\') {
      *plain = false;
      if (stop - at < 2)
        return fail();
      const unsigned char kind = at[1];
      if (kind == 'u') {
        if (stop - at < 6)
          return fail();
        char32_t code = 0;
        for (int i = 2; i < 6; ++i) {
          const int digit = hexDigitValue(at[i]);
          if (digit < 0)
            return fail();
          code = (code << 4) | char32_t(digit);
        }
        // An escaped mark is kept by Qt's reader (it is how it is written).
        if (code != 0xFEFF && isAwkward(code))
          return fail();
        at += 6;
      } else if (kind == '"' || kind == '\\' || kind == '/' || kind == 'b' || kind == 'f' || kind == 'n' ||
                 kind == 'r' || kind == 't') {
        at += 2;
      } else {
        return fail();
      }
    } else if (c >= 0x80) {
      const int length = utf8Length(at, stop);
      if (length == 0)
        return fail();
      at += length;
    } else {
      return fail();
    }
  }
  if (at == stop)
    return fail();
  *end = reinterpret_cast<const char*>(at);
  m_at = *end + 1;
  return true;
}

bool JsonScanner::readString(QString& out, TextPool* pool) {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool plain = false;
  if (!scanString(&begin, &end, &plain))
    return false;
  const auto size = static_cast<qsizetype>(end - begin);
  if (plain) {
    out = pool ? pool->take(std::string_view(begin, static_cast<std::size_t>(size)))
               : QString::fromUtf8(begin, size);
    return true;
  }
  out.clear();
  out.reserve(size);
  const char* at = begin;
  while (at != end) {
    const char* run = at;
    while (at != end && *at != '\\')
      ++at;
    if (at != run)
      out.append(QString::fromUtf8(run, static_cast<qsizetype>(at - run)));
    if (at == end)
      break;
    const char kind = at[1];
    if (kind == 'u') {
      char16_t code = 0;
      for (int i = 2; i < 6; ++i)
        code = static_cast<char16_t>((code << 4) | hexDigitValue(at[i]));
      out.append(QChar(code));
      at += 6;
      continue;
    }
    static constexpr std::string_view kinds = "\"\\/bfnrt";
    static constexpr char16_t meanings[] = {u'"', u'\\', u'/', u'\b', u'\f', u'\n', u'\r', u'\t'};
    out.append(QChar(meanings[kinds.find(kind)]));
    at += 2;
  }
  return true;
}

bool JsonScanner::skipNumber(bool* integer) {
  skipSpace();
  *integer = true;
  if (m_at != m_end && *m_at == '-')
    ++m_at;
  if (m_at == m_end || !isDigit(*m_at))
    return fail();
  if (*m_at == '0') {
    ++m_at;
  } else {
    while (m_at != m_end && isDigit(*m_at))
      ++m_at;
  }
  if (m_at != m_end && *m_at == '.') {
    *integer = false;
    ++m_at;
    if (m_at == m_end || !isDigit(*m_at))
      return fail();
    while (m_at != m_end && isDigit(*m_at))
      ++m_at;
  }
  if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
    *integer = false;
    ++m_at;
    if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
      ++m_at;
    if (m_at == m_end || !isDigit(*m_at))
      return fail();
    while (m_at != m_end && isDigit(*m_at))
      ++m_at;
  }
  return true;
}

bool JsonScanner::readInt32(int& out) {
  skipSpace();
  const char* begin = m_at;
  bool integer = false;
  if (!skipNumber(&integer))
    return false;
  const auto digits = static_cast<std::size_t>(m_at - begin);
  // "-0" and long forms are left to Qt's reader.
  if (!integer || digits > 11 || (digits == 2 && begin[0] == '-' && begin[1] == '0'))
    return fail();
  qint64 value = 0;
  for (const char* at = begin[0] == '-' ? begin + 1 : begin; at != m_at; ++at)
    value = value * 10 + (*at - '0');
  if (begin[0] == '-')
    value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return fail();
  out = static_cast<int>(value);
  return true;
}

bool JsonScanner::skipLiteral(std::string_view word) {
  skipSpace();
  if (m_end - m_at < static_cast<qsizetype>(word.size()) || std::string_view(m_at, word.size()) != word)
    return fail();
  m_at += word.size();
  return true;
}

bool JsonScanner::readIsTrue() {
  if (peek() == 't')
    return skipLiteral("true");
  skipValue();
  return false;
}

bool JsonScanner::skipNested(int depth) {
  if (depth > kMaxDepth)
    return fail();
  switch (peek()) {
    case '{': {
      if (!enterObject())
        return false;
      std::string_view key;
      while (nextKey(key)) {
        if (!skipNested(depth + 1))
          return false;
      }
      return !m_failed;
    }
    case '[':
      if (!enterArray())
        return false;
      while (nextElement()) {
        if (!skipNested(depth + 1))
          return false;
      }
      return !m_failed;
    case '"': {
      const char* begin = nullptr;
      const char* end = nullptr;
      bool plain = false;
      return scanString(&begin, &end, &plain);
    }
    case '0': {
      // Converted as if read: Qt's reader refuses a number out of a double's range.
      QJsonValue value;
      return readNumber(value);
    }
    case 't':
      return skipLiteral("true");
    case 'f':
      return skipLiteral("false");
    case 'n':
      return skipLiteral("null");
    default:
      return fail();
  }
}

qsizetype JsonScanner::arrayLengthAhead() const {
  const char* at = m_at;
  const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (at != m_end && space(*at))
    ++at;
  if (at == m_end || *at != '[')
    return 0;
  ++at;
  while (at != m_end && space(*at))
    ++at;
  if (at == m_end || *at == ']')
    return 0;
  int depth = 1;
  qsizetype commas = 0;
  bool inString = false;
  for (; at != m_end; ++at) {
    const char c = *at;
    if (inString) {
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
      if (at == m_end)
        break;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0)
        return commas + 1;
    } else if (c == ',' && depth == 1) {
      ++commas;
    }
  }
  return 0;
}

bool JsonScanner::skipValue() {
  return skipNested(0);
}

bool JsonScanner::readValue(QJsonValue& out) {
  return readNested(out, 0);
}

bool JsonScanner::readNested(QJsonValue& out, int depth) {
  if (depth > kMaxDepth)
    return fail();
  switch (peek()) {
    case '{': {
      if (!enterObject())
        return false;
      QJsonObject object;
      QString key;
      while (nextAnyKey(key)) {
        QJsonValue value;
        if (!readNested(value, depth + 1))
          return false;
        const qsizetype size = object.size();
        object.insert(key, value);
        // A repeated key is left to Qt's reader, which decides which of them counts.
        if (object.size() == size)
          return fail();
      }
      if (m_failed)
        return false;
      out = object;
      return true;
    }
    case '[': {
      if (!enterArray())
        return false;
      QJsonArray array;
      while (nextElement()) {
        QJsonValue value;
        if (!readNested(value, depth + 1))
          return false;
        array.append(value);
      }
      if (m_failed)
        return false;
      out = array;
      return true;
    }
    case '"': {
      QString text;
      if (!readString(text))
        return false;
      out = text;
      return true;
    }
    case '0':
      return readNumber(out);
    case 't':
      out = true;
      return skipLiteral("true");
    case 'f':
      out = false;
      return skipLiteral("false");
    case 'n':
      out = QJsonValue(QJsonValue::Null);
      return skipLiteral("null");
    default:
      return fail();
  }
}

bool JsonScanner::nextAnyKey(QString& key) {
  if (!nextItem('}'))
    return false;
  skipSpace();
  if (m_at == m_end || *m_at != '"')
    return fail();
  return readString(key) && expect(':');
}

bool JsonScanner::readNumber(QJsonValue& out) {
  skipSpace();
  const char* begin = m_at;
  bool integer = false;
  if (!skipNumber(&integer))
    return false;
  // Qt's reader converts with these same calls: text that reads as a 64-bit
  // integer is one, anything else a double (kept as an integer when whole).
  const QByteArray number = QByteArray::fromRawData(begin, m_at - begin);
  bool ok = false;
  if (integer) {
    const qlonglong value = number.toLongLong(&ok);
    if (ok) {
      out = QJsonValue(qint64(value));
      return true;
    }
  }
  const double value = number.toDouble(&ok);
  if (!ok)
    return fail();
  // Qt's reader, unlike its QJsonValue(double), takes -2^63 for an integer.
  constexpr qint64 least = std::numeric_limits<qint64>::min();
  out = value == double(least) ? QJsonValue(least) : QJsonValue(value);
  return true;
}

bool JsonScanner::atEnd() {
  skipSpace();
  return !m_failed && m_at == m_end;
}

bool readText(JsonScanner& scanner, TextPool* pool, QString& out, const QString& fallback) {
  if (scanner.peek() != '"') {
    out = fallback;
    return scanner.skipValue();
  }
  return scanner.readString(out, pool);
}

bool readOptText(JsonScanner& scanner, TextPool* pool, std::optional<QString>& out) {
  if (scanner.peek() != '"') {
    out.reset();
    return scanner.skipValue();
  }
  QString text;
  if (!readText(scanner, pool, text, QString()))
    return false;
  out = std::move(text);
  return true;
}

int SeenKeys::find(std::string_view key, const std::string_view* keys, std::size_t count) {
  for (std::size_t index = 0; index < count; ++index) {
    if (keys[index] != key)
      continue;
    const quint32 bit = quint32(1) << index;
    if (m_seen & bit) {
      m_scanner.fail();
      return -1;
    }
    m_seen |= bit;
    return int(index);
  }
  return -1;
}

QString TextPool::take(std::string_view utf8) {
  if (m_slots.empty())
    m_slots.resize(kPoolSlots);
  Slot& slot = m_slots[std::hash<std::string_view>{}(utf8) & (kPoolSlots - 1)];
  // A taken slot points into the scanned text; an empty one at nothing.
  if (slot.utf8.data() == nullptr || slot.utf8 != utf8) {
    slot.utf8 = utf8;
    slot.text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  return slot.text;
}

}  // namespace davad
