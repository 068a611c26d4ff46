#pragma once

// Text, number and JSON primitives with the exact behaviour of the Dart core
// library (String.trim, int.tryParse, double.toString, jsonDecode, ...), in
// dart_text.h, dart_number.h and dart_json.h. Text that comes from outside is
// handled only with these, so that links, subscriptions and configurations
// parse identically everywhere.

#include <QString>
#include <QStringList>

namespace davad::dart {

bool isWhitespace(char16_t unit);
bool isRegexSpace(char16_t unit);
bool isLineTerminator(char16_t unit);

QString trim(const QString& text);
QString trimLeft(const QString& text);
QString toUpper(const QString& text);
QString toLower(const QString& text);
QStringList splitLines(const QString& text);

}  // namespace davad::dart
