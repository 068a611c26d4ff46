#pragma once

// Which remote endpoints the client trusts: strictly formed HTTPS addresses on
// its own site, and the public HTTPS hosts that may learn the device identity.

#include <QString>
#include <QStringList>
#include <QUrl>

class QHostAddress;

namespace davad::netpolicy {

// The domain of the maker's site; the update code shares it.
inline const QString kSiteDomain = QStringLiteral("davad.example");
inline const QStringList kTrustedDomains{kSiteDomain};

// Lower-case host of a strictly formed HTTPS URL, or the empty text.
QString strictHttpsHost(const QString& url);
// The host is a trusted domain or lies below one (at a dot boundary).
bool isTrustedHost(const QString& host);
bool isTrustedSubscriptionUrl(const QString& url);
// The header carries device data.
bool isDeviceHeader(const QString& name);
// A lower-case host name, without trailing dots, that only a local network
// can resolve: a dotless name, or one at or below "localhost", "local", "lan",
// "home", "internal", "intranet", "corp" or "home.arpa".
bool isLocalName(const QString& host);
// An address of the public internet: none of this machine, the local
// network, multicast, carrier-grade NAT or NAT64; an IPv4-mapped IPv6 address
// is judged as its IPv4 host.
bool isPublicAddress(const QHostAddress& address);
// Device headers go only over HTTPS to public hosts.
bool mayReceiveHwid(const QUrl& url);

}  // namespace davad::netpolicy
