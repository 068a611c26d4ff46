#pragma once

// Subscription replies and pasted text: share links one per line, the same in
// base64, a JSON array of links or configurations, or one whole configuration.

#include "model/models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace davad {

struct ParsedBody {
  QList<Profile> profiles;  // in body order, ids unique
  QStringList errors;       // one message per failed item, then at most one about the whole body
};

// Never throws: every problem becomes a message, and one bad item never stops the rest.
ParsedBody parseSubscriptionBody(const QString& body, const QString& groupId);

// Gives every later duplicate the id followed by "-" and a number that no
// profile of the list holds; the first holder of an id keeps it.
void dedupeProfileIds(QList<Profile>& profiles);
// The same numbering over bare ids.
void dedupeIds(QStringList& ids);

}  // namespace davad
