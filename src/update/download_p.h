#pragma once

// What the two update downloads (the manifest check and the installer) share:
// how they ask, and their verdict on the redirects they follow themselves.

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>

#include <functional>

class QNetworkReply;

namespace davad::update {

inline constexpr int kMaxRedirects = 3;
inline constexpr qsizetype kNetworkTextMaxChars = 200;

// Marks a guard leaves on a reply before aborting it; the finished handlers
// read them before the network error.
inline constexpr char kTooLarge[] = "davadTooLarge";
inline constexpr char kBadRedirect[] = "davadBadRedirect";
inline constexpr char kTooManyRedirects[] = "davadTooManyRedirects";

void abortMarked(QNetworkReply* reply, const char* mark, const QVariant& value);

// Direct for a literal loopback host or without a provider, else the
// provider's proxy. A host name never counts as local: it could resolve anywhere.
QNetworkProxy proxyFor(const QUrl& url, const std::function<QNetworkProxy()>& provider);
// How the log names the route: "напрямую" or "через VPN".
QString routeText(const QNetworkProxy& proxy);

// A GET with our own user agent, without cookies or cache, whose redirects
// the caller follows one vetted hop at a time (RedirectFollower).
QNetworkRequest downloadRequest(const QUrl& url, const QByteArray& userAgent);

// The verdict on redirect number `hop` to `target`: followed only to the
// trusted site and at most kMaxRedirects times; a refusal marks the reply.
bool vetRedirect(QNetworkReply* reply, const QUrl& target, int hop);

}  // namespace davad::update
