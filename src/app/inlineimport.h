#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "model/models.h"

namespace davad {

struct InlineImport {
  QList<Profile> added;   // the new servers with their final ids, in text order
  qsizetype skipped = 0;  // servers already in the list or repeated in the text
  QStringList errors;     // the parser's messages, in order
  qsizetype dropped = 0;  // new servers past Subscription::maxServers, not added
};

// Pasted share links and configurations as servers of the group "manual".
// A server is known by its share link, or by its id when it has none; one
// known already, or seen earlier in the text, is skipped. A new server whose
// id is taken gets the id followed by "-" and a free number. At most
// Subscription::maxServers new servers are added, the first ones in the text.
InlineImport importInline(const QList<Profile>& current, const QStringList& items);

}  // namespace davad
