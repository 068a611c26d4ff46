#include <QMap>
#include <QStringConverter>
#include <QStringList>

#include <optional>

#include "platform/settingsformat.h"

// Follows the toolkit's INI reader step by step, so that every file it read
// reads the same, except for the typed values it would rebuild from bytes.

namespace davad::platform {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

int digitValue(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

char simpleEscape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
      return c;
    default:
      return 0;
  }
}

struct Line {
  qsizetype start = 0;
  qsizetype length = 0;
  qsizetype equals = -1;  // the first '=' outside quotes, or -1
};

// The next logical line from `pos`: quotes and escaped line breaks join lines,
// ';' starts a comment. False at the end.
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line) {
  const qsizetype size = data.size();
  bool inQuotes = false;
  line.equals = -1;
  qsizetype start = pos;
  while (start < size && isSpace(data[start]))
    ++start;
  qsizetype i = start;
  while (i < size) {
    const char c = data[i++];
    if (c == '=') {
      if (!inQuotes && line.equals == -1)
        line.equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!inQuotes) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < size) {
        const char escaped = data[i++];
        if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
          ++i;
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == ';') {
      if (i == start + 1) {
        while (i < size && data[i] != '\n' && data[i] != '\r')
          ++i;
        while (i < size && isSpace(data[i]))
          ++i;
        start = i;
      } else if (!inQuotes) {
        --i;
        break;
      }
    }
  }
  pos = i;
  line.start = start;
  line.length = i - start;
  return line.length > 0;
}

// A key or section name: '\' stands for '/', "%XX" and "%UXXXX" for a character.
QString unescapedKey(QByteArrayView key) {
  const QString decoded = QString::fromUtf8(key);
  const qsizetype size = decoded.size();
  QString result;
  qsizetype i = 0;
  while (i < size) {
    const QChar c = decoded[i];
    if (c == u'\\') {
      result += u'/';
      ++i;
      continue;
    }
    if (c != u'%' || i == size - 1) {
      result += c;
      ++i;
      continue;
    }
    const qsizetype first = decoded[i + 1] == u'U' ? i + 2 : i + 1;
    const qsizetype digits = first == i + 2 ? 4 : 2;
    bool ok = first + digits <= size;
    const ushort code = ok ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
    if (!ok) {
      result += u'%';
      ++i;
      continue;
    }
    result += QChar(code);
    i = first + digits;
  }
  return result;
}

void chopTrailingSpaces(QString& text, qsizetype limit) {
  while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
    text.chop(1);
}

struct Unescaped {
  QString text;
  QStringList list;
  bool isList = false;
};

// A value: escapes, quotes, and unquoted commas that make it a list.
Unescaped unescapedValue(QByteArrayView value) {
  Unescaped out;
  QString& text = out.text;
  QStringDecoder fromUtf8(QStringDecoder::Utf8);
  const qsizetype size = value.size();
  qsizetype i = 0;
  bool inQuotes = false;
  bool quoted = false;
  bool chopAtEnd = true;
  const auto skipSpaces = [&] {
    while (i < size && (value[i] == ' ' || value[i] == '\t'))
      ++i;
  };
  skipSpaces();
  // Trailing blanks before this point came from escapes or quotes and stay.
  qsizetype chopLimit = 0;
  while (i < size) {
    const char c = value[i];
    if (c == '\\') {
      if (++i >= size) {
        chopAtEnd = false;
        break;
      }
      const char e = value[i++];
      if (const char plain = simpleEscape(e)) {
        text += QLatin1Char(plain);
      } else if ((e == 'x' && i < size && isHexDigit(value[i])) || isOctalDigit(e)) {
        const bool hex = e == 'x';
        char16_t code = hex ? 0 : char16_t(e - '0');
        while (i < size && (hex ? isHexDigit(value[i]) : isOctalDigit(value[i])))
          code = char16_t((code << (hex ? 4 : 3)) + digitValue(value[i++]));
        text += QChar(code);
        if (i >= size) {
          chopAtEnd = false;
          break;
        }
      } else if (e == 'x') {
        if (i >= size) {
          chopAtEnd = false;
          break;
        }
      } else if ((e == '\n' || e == '\r') && i < size && (value[i] == '\n' || value[i] == '\r') &&
                 value[i] != e) {
        ++i;
      }
      chopLimit = text.size();
    } else if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipSpaces();
        chopLimit = text.size();
      }
    } else if (c == ',' && !inQuotes) {
      if (!quoted)
        chopTrailingSpaces(text, chopLimit);
      out.isList = true;
      out.list.append(text);
      text.clear();
      quoted = false;
      ++i;
      skipSpaces();
      chopLimit = 0;
    } else {
      qsizetype end = i + 1;
      while (end < size && value[end] != '\\' && value[end] != '"' && value[end] != ',')
        ++end;
      text += fromUtf8(value.sliced(i, end - i));
      i = end;
    }
  }
  if (chopAtEnd && !quoted)
    chopTrailingSpaces(text, chopLimit);
  if (out.isList)
    out.list.append(text);
  return out;
}

// The toolkit's typed notations other than bytes and text.
bool isTypedValue(const QString& text) {
  static const char* const kTyped[] = {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("};
  if (!text.endsWith(u')'))
    return false;
  for (const char* prefix : kTyped) {
    if (text.startsWith(QLatin1StringView(prefix)))
      return true;
  }
  return false;
}

// A text that starts with '@' is bytes, text, escaped text or no value (what
// an empty list is written as); nothing when it is another typed value.
std::optional<QVariant> plainValue(const QString& text) {
  if (!text.startsWith(u'@'))
    return QVariant(text);
  if (text == QLatin1StringView("@Invalid()"))
    return QVariant();
  if (text.startsWith(QLatin1StringView("@@")))
    return QVariant(text.sliced(1));
  if (text.endsWith(u')')) {
    if (text.startsWith(QLatin1StringView("@ByteArray(")))
      return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
    if (text.startsWith(QLatin1StringView("@String(")))
      return QVariant(text.sliced(8).chopped(1));
  }
  if (isTypedValue(text))
    return std::nullopt;
  return QVariant(text);
}

// A list is texts unless an element holds a single leading '@'; then every
// element is read as a value of its own.
std::optional<QVariant> plainList(const QStringList& list) {
  QStringList texts;
  for (const QString& element : list) {
    if (element.startsWith(u'@') && !element.startsWith(QLatin1StringView("@@"))) {
      QVariantList values;
      for (const QString& each : list) {
        const std::optional<QVariant> value = plainValue(each);
        if (!value)
          return std::nullopt;
        values.append(*value);
      }
      return QVariant(values);
    }
    texts.append(element.startsWith(u'@') ? element.sliced(1) : element);
  }
  return QVariant(texts);
}

}  // namespace

bool parseSettingsText(QByteArrayView data, QVariantMap& values) {
  // The text of each section ("" or the name and '/'), repeated ones joined;
  // sections are read in the order of their names. A leading byte-order mark
  // hides no section, but stays with the general one's text.
  QMap<QString, QByteArray> sections;
  QString section;
  qsizetype sectionStart = 0;
  const auto closeSection = [&](qsizetype end) {
    QByteArray& text = sections[section];
    if (!text.isEmpty())
      text += '\n';
    text += data.sliced(sectionStart, end - sectionStart);
  };
  qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
  Line line;
  while (nextLine(data, pos, line)) {
    const QByteArrayView text = data.sliced(line.start, line.length);
    if (!text.startsWith('['))
      continue;
    closeSection(line.start);
    sectionStart = pos;
    const qsizetype close = text.indexOf(']');
    const QByteArrayView name = (close == -1 ? text.sliced(1) : text.sliced(1, close - 1)).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
      section.clear();
      continue;
    }
    section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                 : unescapedKey(name);
    section += u'/';
  }
  closeSection(data.size());
  for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
    const QByteArrayView text = it.value();
    qsizetype at = 0;
    while (nextLine(text, at, line)) {
      if (line.equals == -1)
        continue;
      const QByteArrayView key = text.sliced(line.start, line.equals - line.start).trimmed();
      const Unescaped value =
          unescapedValue(text.sliced(line.equals + 1, line.start + line.length - line.equals - 1));
      const std::optional<QVariant> plain = value.isList ? plainList(value.list) : plainValue(value.text);
      if (!plain)
        return false;
      values.insert(it.key() + unescapedKey(key), *plain);
    }
  }
  return true;
}

}  // namespace davad::platform
