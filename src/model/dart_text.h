#pragma once

// Text, number and JSON primitives with the exact behaviour of the Dart core
// library (String.trim, int.tryParse, double.toString, jsonDecode, ...), in
// dart_text.h, dart_number.h and dart_json.h. Text that comes from outside is
// handled only with these, so that links, subscriptions and configurations
// parse identically everywhere.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace davad::dart {

bool isWhitespace(char16_t unit);
bool isRegexSpace(char16_t unit);
bool isLineTerminator(char16_t unit);

QString trim(const QString& text);
// The same cut as trim, as a view of `text`.
QStringView trimView(QStringView text);
QString trimLeft(const QString& text);
QString toUpper(const QString& text);
QString toLower(const QString& text);
QStringList splitLines(const QString& text);

// Hands `onLine` the lines of `text` as splitLines cuts them, in order, until
// it returns false: a reader that stops early pays only for what it read.
template <typename OnLine>
void forEachLine(QStringView text, OnLine&& onLine) {
  // Line feeds and carriage returns are found with Qt's vectorised search,
  // each only once: bodies of several megabytes come through here.
  const qsizetype n = text.size();
  qsizetype nextCr = text.indexOf(u'\r');  // -1 once none is left
  qsizetype start = 0;
  while (start < n) {
    const qsizetype lf = text.indexOf(u'\n', start);
    const qsizetype end = lf < 0 ? n : lf;
    bool endsWithCr = false;
    for (;;) {
      if (nextCr >= 0 && nextCr < start)
        nextCr = text.indexOf(u'\r', start);
      if (nextCr < 0 || nextCr >= end)
        break;
      if (!onLine(text.sliced(start, nextCr - start)))
        return;
      start = nextCr + 1;
      endsWithCr = start == end;
    }
    // "\r\n" is one break.
    if ((start < end || (lf >= 0 && !endsWithCr)) && !onLine(text.sliced(start, end - start)))
      return;
    start = end + 1;
  }
}

}  // namespace davad::dart
