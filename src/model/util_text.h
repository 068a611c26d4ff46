#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace davad {

// Shown behind a parser's own prefix when JSON carried inside a link is nested too deeply.
inline const QString jsonTooDeepMessage = QStringLiteral("слишком глубокая вложенность JSON");

// Percent-decoding as UTF-8 ("+" stays "+"); a bad escape or bad UTF-8 gives the text back unchanged.
QString safeDecode(const QString& text);
QString safeDecode(QStringView text);

// Removes control and text-direction characters, then trims.
QString sanitizeName(const QString& text, bool keepNewlines = false);

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char32_t c);

// "1", "true", "True" and "yes", exactly as written.
bool truthy(const QString& text);

// How deeply JSON from outside may nest; deeper text is refused unread.
inline constexpr int kMaxJsonDepth = 64;

// Deepest nesting of "[" and "{" outside strings; the text is not validated.
int jsonNestingDepth(const QString& text);

namespace detail {
// A JSON flag: true, the number 1, or a string that is truthy().
bool truthyJson(const QJsonValue& value);
}  // namespace detail

}  // namespace davad
