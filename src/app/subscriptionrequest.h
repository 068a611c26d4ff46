#pragma once

#include <QString>
#include <QUrl>

namespace davad {

// What becomes of a redirect a subscription server announces.
enum class RedirectVerdict {
  Follow,   // same origin: followed inside the request
  Refuse,   // the request ends with a network error
  Reissue,  // a public host of another origin: fetched again as a new request
};

// Judges the hop from `current` to `next` (already resolved against `current`):
// only HTTP and HTTPS, never down from HTTPS to HTTP, and a private target
// only from the same private origin.
RedirectVerdict vetRedirect(const QUrl& current, const QUrl& next);

// How many redirects one request of a chain may follow: 5 for a fresh
// request, one fewer per re-issue, never fewer than 1.
int redirectLimit(int depth);

// A header value as sent: printable ASCII only, trimmed.
QString cleanHeaderValue(const QString& value);

// The "/json" address a provider may answer with whole configurations: the
// path without trailing "/" followed by "/json". Invalid for a URL with a
// query, an empty or root path, or a path ending in "/json".
QUrl panelUrl(const QUrl& url);

}  // namespace davad
