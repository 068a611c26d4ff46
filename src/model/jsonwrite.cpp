#include "model/jsonwrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#include "model/jsontext.h"
#include "model/util_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace davad::jsonwrite {

namespace {

// Copies the leading run of units written as they are (printable ASCII but
// the quote and the backslash), eight at a time, and returns where it stopped:
// links and keys are such text, and a store is megabytes of it.
const char16_t* copyPlainAscii(const char16_t* at, const char16_t* end, char*& to) {
#if defined(__SSE2__)
  // Signed compares: a unit of 0x8000 or more is negative, so not above 0x1F.
  const __m128i belowPlain = _mm_set1_epi16(0x1F);
  const __m128i abovePlain = _mm_set1_epi16(0x80);
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i backslash = _mm_set1_epi16(u'\\');
  while (end - at >= 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i inRange =
        _mm_and_si128(_mm_cmpgt_epi16(units, belowPlain), _mm_cmplt_epi16(units, abovePlain));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
    if (_mm_movemask_epi8(_mm_andnot_si128(special, inRange)) != 0xFFFF)
      break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
    at += 8;
    to += 8;
  }
#endif
  return at;
}

char hexDigit(unsigned value) {
  return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

char* writeUnicodeEscape(char* to, char16_t unit) {
  *to++ = '\\';
  *to++ = 'u';
  *to++ = hexDigit((unit >> 12) & 0xF);
  *to++ = hexDigit((unit >> 8) & 0xF);
  *to++ = hexDigit((unit >> 4) & 0xF);
  *to++ = hexDigit(unit & 0xF);
  return to;
}

// The escape Qt's writer uses for a character below U+0020, a quote or a backslash.
char* writeAsciiEscape(char* to, char16_t unit) {
  char letter = 0;
  switch (unit) {
    case u'"':
      letter = '"';
      break;
    case u'\\':
      letter = '\\';
      break;
    case u'\b':
      letter = 'b';
      break;
    case u'\f':
      letter = 'f';
      break;
    case u'\n':
      letter = 'n';
      break;
    case u'\r':
      letter = 'r';
      break;
    case u'\t':
      letter = 't';
      break;
    default:
      return writeUnicodeEscape(to, unit);
  }
  *to++ = '\\';
  *to++ = letter;
  return to;
}

// Room for `more` bytes, growing by at least half: an exact reserve per
// string would copy the whole buffer again and again.
void ensureRoom(QByteArray& out, qsizetype more) {
  const qsizetype needed = out.size() + more;
  if (needed > out.capacity())
    out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
}

void appendInteger(QByteArray& out, qint64 value) {
  char digits[24];
  const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
  appendRaw(out, digits, static_cast<qsizetype>(written.ptr - digits));
}

// Starts a member: `lead` (the opening brace, a comma or nothing), the key in
// quotes and the colon, in one append; a key too long for that goes in pieces.
QByteArray& startMember(QByteArray& out, char lead, std::string_view key) {
  char member[64];
  const bool fits = key.size() + 4 <= sizeof member;
  std::size_t length = 0;
  if (lead != '\0')
    member[length++] = lead;
  member[length++] = '"';
  if (!fits) {
    appendRaw(out, member, static_cast<qsizetype>(length));
    appendRaw(out, key.data(), static_cast<qsizetype>(key.size()));
    appendRaw(out, "\":", 2);
    return out;
  }
  std::memcpy(member + length, key.data(), key.size());
  length += key.size();
  member[length++] = '"';
  member[length++] = ':';
  appendRaw(out, member, static_cast<qsizetype>(length));
  return out;
}

}  // namespace

void appendRaw(QByteArray& out, const char* bytes, qsizetype size) {
  // Qt's append goes through its general insert, which costs more than the copy.
  const qsizetype start = out.size();
  ensureRoom(out, size);
  out.resize(start + size);
  std::memcpy(out.data() + start, bytes, static_cast<std::size_t>(size));
}

void appendString(QByteArray& out, QStringView text) {
  // At most six bytes per code unit (an escape), and the quotes.
  const qsizetype start = out.size();
  ensureRoom(out, text.size() * 6 + 2);
  out.resize(start + text.size() * 6 + 2);
  char* to = out.data() + start;
  *to++ = '"';
  const char16_t* at = text.utf16();
  const char16_t* const end = at + text.size();
  while (at != end) {
    at = copyPlainAscii(at, end, to);
    if (at == end)
      break;
    const char16_t unit = *at++;
    if (unit < 0x80) {
      if (unit >= 0x20 && unit != u'"' && unit != u'\\')
        *to++ = static_cast<char>(unit);
      else
        to = writeAsciiEscape(to, unit);
    } else if (unit == 0xFEFF) {
      // Qt's reader would drop it at the start of a string (see jsonText).
      to = writeUnicodeEscape(to, unit);
    } else if (!QChar::isSurrogate(unit)) {
      to = writeUtf8CodePoint(to, unit);
    } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
      to = writeUtf8CodePoint(to, QChar::surrogateToUcs4(unit, *at++));
    } else {
      // A surrogate without its partner has no UTF-8 form: Qt escapes it.
      to = writeUnicodeEscape(to, unit);
    }
  }
  *to++ = '"';
  out.resize(to - out.constData());
}

void appendValue(QByteArray& out, const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      appendString(out, value.toString());
      return;
    case QJsonValue::Object:
      out += jsonText(value.toObject());
      return;
    case QJsonValue::Array:
      out += jsonText(value.toArray());
      return;
    default: {
      // Numbers, flags and null as Qt writes them inside an array.
      const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
      out.append(text.constData() + 1, text.size() - 2);
      return;
    }
  }
}

void ObjectWriter::integer(std::string_view key, qint64 value) {
  appendInteger(this->key(key), value);
}

QByteArray& ObjectWriter::key(std::string_view key) {
  return startMember(m_out, std::exchange(m_first, false) ? '\0' : ',', key);
}

QByteArray& ObjectBuilder::key(std::string_view key) {
  if (m_text.isEmpty()) {
    // Room for the usual few members at once.
    m_text.reserve(128);
    return startMember(m_text, '{', key);
  }
  return startMember(m_text, ',', key);
}

void ObjectBuilder::integer(std::string_view key, qint64 value) {
  appendInteger(this->key(key), value);
}

QJsonObject ObjectBuilder::object() const {
  if (m_text.isEmpty())
    return {};
  return QJsonDocument::fromJson(m_text + '}').object();
}

QJsonArray stringArray(const QStringList& texts) {
  qsizetype size = 2;
  for (const QString& text : texts)
    size += text.size() + 3;
  QByteArray json;
  json.reserve(size);
  json += '[';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0)
      json += ',';
    appendString(json, texts.at(i));
  }
  json += ']';
  return QJsonDocument::fromJson(json).array();
}

}  // namespace davad::jsonwrite
