#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include "model/dart_text.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

// Where the text starts after leading blanks and negation marks, found in
// one pass: values of any length come from outside.
qsizetype referenceStart(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && (text.at(start) == u'!' || dart::isWhitespace(text.at(start).unicode())))
    ++start;
  return start;
}

// The text without surrounding blanks and leading negation marks.
QString withoutNegation(const QString& text) {
  return dart::trim(text.mid(referenceStart(text)));
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// Every prefix tested is free of blanks, so the trailing ones need no trimming.
bool looksLikePath(const QString& text) {
  const QStringView rest = QStringView(text).mid(referenceStart(text));
  if (rest.startsWith(u"\\\\") || rest.startsWith(u"//"))
    return true;
  return rest.size() >= 3 && isAsciiLetter(rest.at(0)) && rest.at(1) == u':' &&
         (rest.at(2) == u'\\' || rest.at(2) == u'/');
}

bool isUnsafeExternal(const QString& text) {
  static const QRegularExpression ext(u"^ext(-[a-z]+)?:"_s, QRegularExpression::CaseInsensitiveOption);
  // Anchored on the whole file name: "$" alone would also accept a trailing line feed.
  static const QRegularExpression safeDat(QRegularExpression::anchoredPattern(u"[a-z0-9._-]{1,64}\\.dat"_s));
  // Most texts do not start with "ext" at all; case folding maps only "E" to "e".
  const qsizetype start = referenceStart(text);
  if (start == text.size() || (text.at(start) != u'e' && text.at(start) != u'E'))
    return false;
  const QString reference = withoutNegation(text);
  const QRegularExpressionMatch match = ext.match(reference);
  if (!match.hasMatch())
    return false;
  const QString rest = reference.mid(match.capturedLength());
  if (rest.contains(u'/') || rest.contains(u'\\') || rest.contains(u".."_s))
    return true;
  const QString file = rest.left(rest.indexOf(u':'));
  return !safeDat.match(dart::toLower(file)).hasMatch();
}

bool checkXrayStrings(const QJsonValue& value, QString* error) {
  const auto checkText = [error](const QString& text) {
    if (looksLikePath(text) || isUnsafeExternal(text))
      return refuse(error, u"Недопустимое значение в конфигурации Xray: %1"_s.arg(text.left(60)));
    return true;
  };
  if (value.isString())
    return checkText(value.toString());
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
      if (!checkXrayStrings(element, error))
        return false;
    }
    return true;
  }
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (!checkText(it.key()) || !checkXrayStrings(it.value(), error))
        return false;
    }
  }
  return true;
}

}  // namespace davad::detail
