#include <QMap>
#include <QStringConverter>
#include <QStringList>

#include "platform/settingsformat.h"

// Writes as the toolkit's INI writer does, so that a file this client wrote
// reads the same in a client that reads "ui.ini" with the toolkit's reader.

namespace davad::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// '/' becomes '\'; characters other than letters, digits, '_', '-' and '.'
// become "%XX" or "%UXXXX".
QByteArray escapedKey(const QString& key) {
  QByteArray result;
  for (const QChar c : key) {
    const char16_t code = c.unicode();
    if (code == u'/') {
      result += '\\';
    } else if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
               (code >= u'0' && code <= u'9') || code == u'_' || code == u'-' || code == u'.') {
      result += char(code);
    } else if (code <= 0xff) {
      result += '%';
      result += kHexDigits[code / 16];
      result += kHexDigits[code % 16];
    } else {
      result += "%U";
      for (int shift = 12; shift >= 0; shift -= 4)
        result += kHexDigits[(code >> shift) & 0xf];
    }
  }
  return result;
}

// A value as one text: no value as "@Invalid()", bytes as "@ByteArray(...)",
// a text holding NUL as "@String(...)", a leading '@' doubled.
QString valueText(const QVariant& value) {
  if (!value.isValid())
    return QStringLiteral("@Invalid()");
  if (value.metaType().id() == QMetaType::QByteArray)
    return QLatin1StringView("@ByteArray(") + QLatin1StringView(value.toByteArray()) + u')';
  QString text = value.toString();
  if (text.contains(QChar::Null))
    return QLatin1StringView("@String(") + text + u')';
  if (text.startsWith(u'@'))
    text.prepend(u'@');
  return text;
}

void appendEscaped(const QString& text, QByteArray& result) {
  // Bytes stay single characters; texts are written in UTF-8.
  const bool bytes = text.startsWith(QLatin1StringView("@ByteArray("));
  const qsizetype start = result.size();
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;
  // Keeps the first half of a surrogate pair until the second arrives.
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    if (code == u';' || code == u',' || code == u'=')
      needsQuotes = true;
    // A hex digit after "\0" or "\xNN" would read as part of that escape.
    const bool isHexDigit =
        (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
    if (escapeNextIfDigit && isHexDigit) {
      result += "\\x" + QByteArray::number(code, 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (code) {
      case u'\0':
        result += "\\0";
        escapeNextIfDigit = true;
        break;
      case u'\a':
        result += "\\a";
        break;
      case u'\b':
        result += "\\b";
        break;
      case u'\f':
        result += "\\f";
        break;
      case u'\n':
        result += "\\n";
        break;
      case u'\r':
        result += "\\r";
        break;
      case u'\t':
        result += "\\t";
        break;
      case u'\v':
        result += "\\v";
        break;
      case u'"':
      case u'\\':
        result += '\\';
        result += char(code);
        break;
      default:
        if (code <= 0x1f || (code >= 0x7f && bytes)) {
          result += "\\x" + QByteArray::number(code, 16);
          escapeNextIfDigit = true;
        } else if (bytes) {
          result += char(code);
        } else {
          result += QByteArray(toUtf8(QStringView(&c, 1)));
        }
    }
  }
  if (needsQuotes || (start < result.size() && (result.at(start) == ' ' || result.back() == ' '))) {
    result.insert(start, '"');
    result += '"';
  }
}

void appendValue(const QVariant& value, QByteArray& result) {
  const int type = value.metaType().id();
  if (type != QMetaType::QStringList && type != QMetaType::QVariantList) {
    appendEscaped(valueText(value), result);
    return;
  }
  const QVariantList list = value.toList();
  // As the toolkit writes it: it reads back as no value, which gives the
  // empty list again; an empty text would give a list of one empty text.
  if (list.isEmpty())
    result += "@Invalid()";
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i != 0)
      result += ", ";
    appendEscaped(valueText(list[i]), result);
  }
}

}  // namespace

QByteArray settingsText(const QVariantMap& values) {
  // Keys by section: the part before the first '/', "" for the general one.
  QMap<QString, QMap<QString, QVariant>> sections;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    const qsizetype slash = it.key().indexOf(u'/');
    sections[slash == -1 ? QString() : it.key().first(slash)].insert(
        slash == -1 ? it.key() : it.key().sliced(slash + 1), it.value());
  }
  QByteArray text;
  for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
    if (section != sections.cbegin())
      text += '\n';
    const QByteArray name = escapedKey(section.key());
    if (name.isEmpty())
      text += "[General]";
    else if (name.compare("general", Qt::CaseInsensitive) == 0)
      text += "[%General]";
    else
      text += '[' + name + ']';
    text += '\n';
    for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
      text += escapedKey(entry.key()) + '=';
      appendValue(entry.value(), text);
      text += '\n';
    }
  }
  return text;
}

}  // namespace davad::platform
