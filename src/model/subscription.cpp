#include "model/jsonfields.h"
#include "model/models.h"

using namespace Qt::StringLiterals;

namespace davad {

using detail::isTrue;
using detail::optInt;
using detail::optStr;
using detail::putFlag;
using detail::putOpt;
using detail::strOr;

QJsonObject Subscription::toJson() const {
  QJsonObject json{{u"id"_s, id}, {u"name"_s, name}, {u"url"_s, url}};
  putOpt(json, u"updatedAt"_s, updatedAt);
  putOpt(json, u"updateInterval"_s, updateInterval);
  putOpt(json, u"upload"_s, upload);
  putOpt(json, u"download"_s, download);
  putOpt(json, u"total"_s, total);
  putOpt(json, u"expire"_s, expire);
  putOpt(json, u"supportUrl"_s, supportUrl);
  putOpt(json, u"webPageUrl"_s, webPageUrl);
  putOpt(json, u"announce"_s, announce);
  putOpt(json, u"lastError"_s, lastError);
  putFlag(json, u"hwidLimited"_s, hwidLimited);
  putFlag(json, u"customName"_s, customName);
  return json;
}

Subscription Subscription::fromJson(const QJsonObject& json) {
  Subscription s;
  s.id = strOr(json, u"id"_s, QString());
  s.name = strOr(json, u"name"_s, QString());
  s.url = strOr(json, u"url"_s, QString());
  s.updatedAt = optInt(json, u"updatedAt"_s);
  s.updateInterval = optInt(json, u"updateInterval"_s);
  s.upload = optInt(json, u"upload"_s);
  s.download = optInt(json, u"download"_s);
  s.total = optInt(json, u"total"_s);
  s.expire = optInt(json, u"expire"_s);
  s.supportUrl = optStr(json, u"supportUrl"_s);
  s.webPageUrl = optStr(json, u"webPageUrl"_s);
  s.announce = optStr(json, u"announce"_s);
  s.lastError = optStr(json, u"lastError"_s);
  s.hwidLimited = isTrue(json, u"hwidLimited"_s);
  s.customName = isTrue(json, u"customName"_s);
  return s;
}

}  // namespace davad
