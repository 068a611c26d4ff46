#include "import/subscriptionheaders.h"
#include "model/dart_text.h"

using namespace Qt::StringLiterals;

namespace davad {

namespace {

const QString appUserAgentName = u"VodevUVO"_s;

QString ascii(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
      kept.append(c);
  }
  return dart::trim(kept);
}

}  // namespace

QString subscriptionUserAgent(const DeviceInfo& device) {
  return appUserAgentName + u'/' + device.appVersion + u" ("_s + device.os + u')';
}

QList<std::pair<QString, QString>> subscriptionRequestHeaders(const DeviceInfo& device,
                                                              const AppSettings& settings) {
  QList<std::pair<QString, QString>> headers;
  const QString ownAgent = dart::trim(settings.subUserAgent);
  headers.append({u"User-Agent"_s, !ownAgent.isEmpty() ? ownAgent : subscriptionUserAgent(device)});
  headers.append({u"Accept"_s, u"*/*"_s});
  if (!settings.hwidEnabled || device.hwid.isEmpty())
    return headers;

  headers.append({u"x-hwid"_s, device.hwid});
  headers.append({u"x-device-os"_s, device.os});
  if (!device.osVersion.isEmpty())
    headers.append({u"x-ver-os"_s, ascii(device.osVersion)});
  if (!device.model.isEmpty())
    headers.append({u"x-device-model"_s, ascii(device.model)});
  return headers;
}

}  // namespace davad
