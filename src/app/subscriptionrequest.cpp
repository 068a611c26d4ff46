#include "app/subscriptionrequest.h"

#include "app/privatehost.h"

#include <algorithm>

namespace davad {

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.host(QUrl::FullyDecoded).compare(b.host(QUrl::FullyDecoded), Qt::CaseInsensitive) == 0 &&
         a.port() == b.port();
}

}  // namespace

RedirectVerdict vetRedirect(const QUrl& current, const QUrl& next) {
  const QString scheme = next.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return RedirectVerdict::Refuse;
  if (current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
      scheme != QLatin1String("https"))
    return RedirectVerdict::Refuse;
  const bool same = sameOrigin(current, next);
  if (isPrivateOrLoopbackHost(next.host(QUrl::FullyDecoded))) {
    return same && isPrivateOrLoopbackHost(current.host(QUrl::FullyDecoded)) ? RedirectVerdict::Follow
                                                                             : RedirectVerdict::Refuse;
  }
  return same ? RedirectVerdict::Follow : RedirectVerdict::Reissue;
}

int redirectLimit(int depth) {
  return std::max(1, 5 - depth);
}

QString cleanHeaderValue(const QString& value) {
  QString kept;
  kept.reserve(value.size());
  for (const QChar c : value) {
    if (c.unicode() >= 0x20 && c.unicode() <= 0x7e)
      kept.append(c);
  }
  return kept.trimmed();
}

QUrl panelUrl(const QUrl& url) {
  QString path = url.path(QUrl::FullyDecoded);
  while (path.endsWith(QLatin1Char('/')))
    path.chop(1);
  if (url.hasQuery() || path.isEmpty() || path.endsWith(QLatin1String("/json")))
    return {};
  QUrl panel = url;
  panel.setPath(path + QLatin1String("/json"), QUrl::DecodedMode);
  return panel;
}

}  // namespace davad
