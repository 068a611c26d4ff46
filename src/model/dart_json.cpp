#include "model/dart_json.h"

#include "model/dart_number.h"
#include "model/util_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace davad::dart {

namespace {

constexpr int kMaxNesting = 1000;

bool isHex(char16_t u) {
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isDigit(char16_t u) {
  return u >= u'0' && u <= u'9';
}

// Checks RFC 8259 grammar in place, without building values, so that deep or
// malformed input is refused before the toolkit's parser sees it.
class JsonValidator {
 public:
  explicit JsonValidator(const QString& text) : m_pos(text.constData()), m_end(m_pos + text.size()) {}

  bool document() {
    if (!value())
      return false;
    skipSpace();
    return m_pos == m_end;
  }

 private:
  const QChar* m_pos;
  const QChar* m_end;
  int m_depth = 0;

  bool atEnd() const { return m_pos == m_end; }
  char16_t peek() const { return m_pos->unicode(); }

  void skipSpace() {
    while (!atEnd()) {
      const char16_t u = peek();
      if (u != u' ' && u != u'\t' && u != u'\n' && u != u'\r')
        return;
      ++m_pos;
    }
  }

  bool literal(QStringView word) {
    if (m_end - m_pos < word.size() || QStringView(m_pos, word.size()) != word)
      return false;
    m_pos += word.size();
    return true;
  }

  bool value() {
    skipSpace();
    if (atEnd())
      return false;
    switch (peek()) {
      case u'"':
        return string();
      case u'[':
        return array();
      case u'{':
        return object();
      case u't':
        return literal(u"true");
      case u'f':
        return literal(u"false");
      case u'n':
        return literal(u"null");
      default:
        return (peek() == u'-' || isDigit(peek())) && number();
    }
  }

  bool string() {
    ++m_pos;
    while (!atEnd()) {
      const char16_t u = peek();
      ++m_pos;
      if (u == u'"')
        return true;
      if (u < 0x20)
        return false;
      if (u != u'\\')
        continue;
      if (atEnd())
        return false;
      const char16_t e = peek();
      ++m_pos;
      if (e == u'u') {
        for (int i = 0; i < 4; ++i, ++m_pos)
          if (atEnd() || !isHex(peek()))
            return false;
      } else if (e != u'"' && e != u'\\' && e != u'/' && e != u'b' && e != u'f' && e != u'n' && e != u'r' &&
                 e != u't') {
        return false;
      }
    }
    return false;
  }

  bool digits() {
    const QChar* start = m_pos;
    while (!atEnd() && isDigit(peek()))
      ++m_pos;
    return m_pos != start;
  }

  bool number() {
    if (peek() == u'-')
      ++m_pos;
    if (atEnd())
      return false;
    if (peek() == u'0')
      ++m_pos;
    else if (!digits())
      return false;
    if (!atEnd() && peek() == u'.') {
      ++m_pos;
      if (!digits())
        return false;
    }
    if (!atEnd() && (peek() == u'e' || peek() == u'E')) {
      ++m_pos;
      if (!atEnd() && (peek() == u'+' || peek() == u'-'))
        ++m_pos;
      if (!digits())
        return false;
    }
    return true;
  }

  // Arrays and objects: elements separated by ",", closed by `close`, at
  // most kMaxNesting containers deep.
  bool container(char16_t close, bool (JsonValidator::*element)()) {
    ++m_pos;
    if (++m_depth > kMaxNesting)
      return false;
    skipSpace();
    if (!atEnd() && peek() == close) {
      ++m_pos;
      --m_depth;
      return true;
    }
    for (;;) {
      if (!(this->*element)())
        return false;
      skipSpace();
      if (atEnd())
        return false;
      const char16_t u = peek();
      ++m_pos;
      if (u == close)
        break;
      if (u != u',')
        return false;
    }
    --m_depth;
    return true;
  }

  bool member() {
    skipSpace();
    if (atEnd() || peek() != u'"' || !string())
      return false;
    skipSpace();
    if (atEnd() || peek() != u':')
      return false;
    ++m_pos;
    return value();
  }

  bool array() { return container(u']', &JsonValidator::value); }
  bool object() { return container(u'}', &JsonValidator::member); }
};

}  // namespace

std::optional<QString> utf8Decode(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* end = p + bytes.size();
  if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    p += 3;
  // Never more UTF-16 units than bytes; written through a raw pointer for speed.
  QString out(end - p, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  char16_t* const begin = d;
  while (p < end) {
    if (*p < 0x80) {
      *d++ = *p++;
      continue;
    }
    char32_t cp = 0;
    const int length = strictUtf8Sequence(p, end, cp);
    if (length == 0)
      return std::nullopt;
    p += length;
    if (QChar::requiresSurrogates(cp)) {
      *d++ = QChar::highSurrogate(cp);
      *d++ = QChar::lowSurrogate(cp);
    } else {
      *d++ = char16_t(cp);
    }
  }
  out.truncate(d - begin);
  return out;
}

bool isJsonText(const QString& text) {
  return JsonValidator(text).document();
}

std::optional<QJsonValue> jsonDecode(const QString& text) {
  if (!isJsonText(text))
    return std::nullopt;
  QString escaped = text;
  escaped.replace(QChar(0xFEFF), QStringLiteral("\\ufeff"));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson("[" + escaped.toUtf8() + "]", &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray())
    return std::nullopt;
  return doc.array().at(0);
}

QString toString(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
      return isIntegerNumber(value) ? QString::number(value.toInteger()) : doubleToString(value.toDouble());
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Array: {
      QStringList parts;
      for (const QJsonValue& element : value.toArray())
        parts.append(toString(element));
      return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case QJsonValue::Object: {
      QStringList parts;
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + toString(it.value()));
      return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("null");
}

bool isNull(const QJsonValue& value) {
  return value.isNull() || value.isUndefined();
}

QJsonValue orNull(const QJsonValue& value) {
  return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

}  // namespace davad::dart
