#pragma once

// What a subscription server says in its response headers, and the headers
// the client sends with its request.

#include "model/deviceinfo.h"
#include "model/models.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace davad {

// Members are named after the Subscription members they are copied to.
struct SubscriptionMeta {
  std::optional<QString> title;
  std::optional<qint64> updateInterval;  // hours
  std::optional<qint64> upload;
  std::optional<qint64> download;
  std::optional<qint64> total;
  std::optional<qint64> expire;  // s since the epoch
  std::optional<QString> supportUrl;
  std::optional<QString> webPageUrl;
  std::optional<QString> announce;
  bool hwidLimited = false;
};

// Keys are lower-case header names. What cannot be read stays absent.
SubscriptionMeta parseSubscriptionHeaders(const QMap<QString, QString>& headers);
// A free-text header value: "base64:" payloads, percent escapes and UTF-8 that
// arrived as Latin-1 are decoded; what does not decode is kept as received.
QString decodeHeaderText(const QString& value);
// The client's own User-Agent: "VodevUVO/<version> (<os>)".
QString subscriptionUserAgent(const DeviceInfo& device);
// In sending order; the device headers only when the user allows them.
QList<std::pair<QString, QString>> subscriptionRequestHeaders(const DeviceInfo& device,
                                                              const AppSettings& settings);

}  // namespace davad
