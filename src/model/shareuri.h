#pragma once

// Mechanical cut of a share link into its parts; the per-scheme parsers judge the parts.

#include "model/errors.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <initializer_list>
#include <optional>
#include <utility>

namespace davad {

struct ShareUri {
  QString scheme;    // lower-cased, without "://"
  QString userInfo;  // raw text before the last "@"
  QString host;      // brackets of an IPv6 literal removed
  QStringView port;  // raw, may be a list or range such as "443,8443-8450"; views text
  QString path;      // raw, with its leading "/"
  // Percent-decoded keys and values in link order; of a repeated key the last
  // counts. A key views the link's text, or decodedKeys when it held escapes.
  QVarLengthArray<std::pair<QStringView, QString>, 16> query;
  QString fragment;  // percent-decoded and trimmed

  QString text;             // the trimmed link, which the keys view
  QStringList decodedKeys;  // keys that held escapes, decoded

  // Value of the first key present with a non-empty value.
  std::optional<QString> q(std::initializer_list<QString> keys) const;
  // The first port of the text, 1 to 65535; throws FormatError otherwise.
  int portInt() const;
};

// Throws FormatError when the text is not "scheme://..." or has an unclosed "[".
ShareUri parseShareUri(const QString& link);

namespace detail {
// Length of a leading scheme directly followed by "://", or 0.
qint64 shareSchemeLength(QStringView text);
// 1 to 5 ASCII digits, no range check.
std::optional<int> parsePortDigits(QStringView text);
}  // namespace detail

}  // namespace davad
