#pragma once

// Subscription replies and pasted text: share links one per line, the same in
// base64, a JSON array of links or configurations, or one whole configuration.

#include "model/models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

namespace davad {

struct ParsedBody {
  QList<Profile> profiles;  // in body order, ids unique
  QStringList errors;       // one message per failed item, then at most one about the whole body
  qsizetype unread = 0;     // servers past the limit: counted, not read
};

// Where reading a body stops: once `max` servers are kept, the items past them
// are only counted (a share link or an object of a JSON list as one server
// each), so that a body of any size costs about what `max` servers cost.
struct BodyLimit {
  qsizetype max = std::numeric_limits<qsizetype>::max();
  // Whether a share link counts, given as the `source` of a server read or as
  // a line past the limit: one it refuses is neither kept nor counted. Called
  // once for each link; every link counts without it.
  std::function<bool(const QString& link)> counts;
};

// Never throws: every problem becomes a message, and one bad item never stops the rest.
ParsedBody parseSubscriptionBody(const QString& body, const QString& groupId, const BodyLimit& limit = {});

// Gives every later duplicate the id followed by "-" and a number that no
// profile of the list holds; the first holder of an id keeps it.
void dedupeProfileIds(QList<Profile>& profiles);
// The same numbering over bare ids.
void dedupeIds(QStringList& ids);

}  // namespace davad
