#pragma once

// Small helpers shared by the import code, the generators and the views.

#include "model/errors.h"
#include "model/shareuri.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace davad {

// Shown behind a parser's own prefix when JSON carried inside a link is nested too deeply.
inline const QString jsonTooDeepMessage = QStringLiteral("слишком глубокая вложенность JSON");

// Lenient base64 (standard or URL-safe alphabet, blanks ignored, padding optional)
// of UTF-8 text; no value when the text is not that.
std::optional<QString> tryB64(const QString& text);
// Percent-decoding as UTF-8 ("+" stays "+"); a bad escape or bad UTF-8 gives the text back unchanged.
QString safeDecode(const QString& text);

// n bytes from the system's secure generator as 2n lower-case hexadecimal digits.
QString randomId(int byteCount);
// Stable 16-digit id of a text; stored profile ids depend on its exact arithmetic.
QString hashId(const QString& text);
// Removes control and text-direction characters, then trims.
QString sanitizeName(const QString& text, bool keepNewlines = false);

// "1", "true", "True" and "yes", exactly as written.
bool truthy(const QString& text);

// Shape tests only: "999.0.0.1" is an IPv4 shape, any hex-digit text with ":" an IPv6 one.
bool isIp(const QString& text);
bool isCidrOrIp(const QString& text);

// 1 to 9 ASCII digits with a value from lo to hi.
std::optional<int> parseBoundedInt(const std::optional<QString>& text, int lo, int hi);
// A JSON number without fraction from lo to hi; strings are not numbers here.
std::optional<int> boundedIntValue(const QJsonValue& value, int lo, int hi);
// Deepest nesting of "[" and "{" outside strings; the text is not validated.
int jsonNestingDepth(const QString& text);
// Byte count in Russian units ("1.5 КБ").
QString formatBytes(double bytes);

// A duration in Go's notation ("1h30m", ".5s", "-1.5h") in nanoseconds; not trimmed.
std::optional<double> parseGoDurationNs(const QString& text);
// Port-hopping list in normal form ("443,8443-8450"); bad pieces are dropped, none left is no value.
std::optional<QString> normalizePortRanges(const std::optional<QString>& text);
// Comma-separated items, trimmed, empty ones dropped; no value rather than an empty list.
std::optional<QStringList> splitList(const std::optional<QString>& text);
// The objects among the elements of a JSON array; nothing for any other value.
QList<QJsonObject> objectsOf(const QJsonValue& value);

// The Shadowsocks plugins sing-box may run, and their options reduced to the allowed keys.
bool isKnownSingboxPlugin(const QString& plugin);
QString safePluginOpts(const QString& plugin, const QString& opts);

namespace detail {
// A JSON flag: true, the number 1, or a string that is truthy().
bool truthyJson(const QJsonValue& value);
}  // namespace detail

// Xray matches keys to its field names ignoring ASCII case, and also reads
// U+212A as "k" and U+017F as "s"; two keys are one field when their folds match.
QString foldKey(const QString& key);
void removeKeyFolded(QJsonObject& object, const QString& key);
// A deep copy without the keys that name local files, in every folded spelling.
QJsonValue withoutXrayFileKeys(const QJsonValue& value);
// Leaves at most one spelling of each key: the exact one when present, a lone variant renamed to it.
void canonicalizeKeys(QJsonObject& object, const QList<QString>& keys);

}  // namespace davad
