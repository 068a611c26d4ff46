#pragma once

// Splits what the user hands over (pasted text, a dropped file, a deep link)
// into subscription URLs and inline items.

#include <QString>
#include <QStringList>

namespace davad {

struct ImportParts {
  QStringList urls;   // http and https addresses, in input order
  QStringList items;  // share links and other lines, or one whole JSON text
};

// Unwraps the client's own deep links; judges nothing else.
ImportParts classifyImport(const QString& text);
// Whether a URL is well formed enough to become a subscription; tested as given, without trimming.
bool isValidSubscriptionUrl(const QString& url);

}  // namespace davad
