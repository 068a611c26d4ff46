#include "app/storedocument.h"
#include "model/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "model/jsontext.h"

namespace davad {

QByteArray storeJson(const StoreDocument& document) {
  QJsonArray subscriptions;
  for (const Subscription& subscription : document.subscriptions)
    subscriptions.append(subscription.toJson());
  QJsonArray profiles;
  for (const Profile& profile : document.profiles)
    profiles.append(profile.toJson());
  const QJsonObject object{
      {QStringLiteral("version"), 1},
      {QStringLiteral("settings"), document.settings.toJson()},
      {QStringLiteral("localAuthInit"), document.localAuthInit},
      {QStringLiteral("localAuthAuto"), document.localAuthAuto},
      {QStringLiteral("subscriptions"), subscriptions},
      {QStringLiteral("profiles"), profiles},
      {QStringLiteral("selectedId"), document.selectedId},
  };
  return jsonText(object);
}

std::optional<StoreDocument> readStoreJson(const QByteArray& json) {
  const QJsonObject object = QJsonDocument::fromJson(json).object();
  if (object.isEmpty())
    return std::nullopt;

  StoreDocument document;
  document.settings = AppSettings::fromJson(object.value(QStringLiteral("settings")).toObject());
  document.localAuthInit = object.value(QStringLiteral("localAuthInit")).toBool();
  document.localAuthAuto = object.value(QStringLiteral("localAuthAuto")).toBool();
  const QJsonArray subscriptions = object.value(QStringLiteral("subscriptions")).toArray();
  document.subscriptions.reserve(subscriptions.size());
  for (const QJsonValue& element : subscriptions) {
    Subscription subscription = Subscription::fromJson(element.toObject());
    if (!subscription.id.isEmpty())
      document.subscriptions.append(std::move(subscription));
  }
  const QJsonArray profiles = object.value(QStringLiteral("profiles")).toArray();
  document.profiles.reserve(profiles.size());
  for (const QJsonValue& element : profiles) {
    Profile profile = Profile::fromJson(element.toObject());
    if (!profile.id.isEmpty())
      document.profiles.append(std::move(profile));
  }

  document.selectedId = object.value(QStringLiteral("selectedId")).toString();
  const bool known = std::any_of(document.profiles.cbegin(), document.profiles.cend(),
                                 [&](const Profile& profile) { return profile.id == document.selectedId; });
  if (!known)
    document.selectedId = document.profiles.isEmpty() ? QString() : document.profiles.first().id;
  return document;
}

}  // namespace davad
