#include "app/storedocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <string_view>

#include "model/jsonscan.h"
#include "model/jsonwrite.h"
#include "model/profiletext.h"
#include "model/sharedparts.h"

namespace davad {

namespace {

// A little more than the text of the profiles takes: a shared-link profile is
// its link and a few hundred bytes more. Reserved once, a large store is not
// copied again and again as it grows; what is not written is never touched.
qsizetype storeSizeGuess(const QList<Profile>& profiles) {
  constexpr qsizetype kBesidesLink = 384;
  constexpr qsizetype kBesidesProfiles = 4096;
  qsizetype size = kBesidesProfiles;
  for (const Profile& profile : profiles)
    size += kBesidesLink + (profile.source ? profile.source->size() : 0);
  return size;
}

}  // namespace

QByteArray storeJson(const StoreDocument& document) {
  // Written member by member in Qt's order of keys: building a QJsonObject of
  // every profile first made the save several times the cost of the writing.
  QByteArray out;
  out.reserve(storeSizeGuess(document.profiles));
  {
    jsonwrite::ObjectWriter object(out);
    object.key("localAuthAuto") += document.localAuthAuto ? "true" : "false";
    object.key("localAuthInit") += document.localAuthInit ? "true" : "false";
    object.key("profiles") += '[';
    for (qsizetype i = 0; i < document.profiles.size(); ++i) {
      if (i > 0)
        out += ',';
      appendProfileJson(out, document.profiles.at(i));
    }
    out += ']';
    object.string("selectedId", document.selectedId);
    jsonwrite::appendValue(object.key("settings"), document.settings.toJson());
    QJsonArray subscriptions;
    for (const Subscription& subscription : document.subscriptions)
      subscriptions.append(subscription.toJson());
    jsonwrite::appendValue(object.key("subscriptions"), subscriptions);
    object.integer("version", 1);
  }
  return out;
}

namespace {

// A selected id that names no profile becomes the first profile's, or empty.
std::optional<StoreDocument> settled(std::optional<StoreDocument> document) {
  if (!document)
    return document;
  const bool known = std::any_of(document->profiles.cbegin(), document->profiles.cend(),
                                 [&](const Profile& profile) { return profile.id == document->selectedId; });
  if (!known)
    document->selectedId = document->profiles.isEmpty() ? QString() : document->profiles.first().id;
  return document;
}

// The subscriptions of the store; one without an id is left out.
QList<Subscription> subscriptionsOf(const QJsonArray& array) {
  QList<Subscription> subscriptions;
  subscriptions.reserve(array.size());
  for (const QJsonValue& element : array) {
    Subscription subscription = Subscription::fromJson(element.toObject());
    if (!subscription.id.isEmpty())
      subscriptions.append(std::move(subscription));
  }
  return subscriptions;
}

}  // namespace

std::optional<StoreDocument> detail::readStoreJsonWithQt(QByteArrayView json) {
  // Read in place: the text is not kept.
  const QJsonObject object =
      QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size())).object();
  if (object.isEmpty())
    return std::nullopt;

  StoreDocument document;
  document.settings = AppSettings::fromJson(object.value(QStringLiteral("settings")).toObject());
  document.localAuthInit = object.value(QStringLiteral("localAuthInit")).toBool();
  document.localAuthAuto = object.value(QStringLiteral("localAuthAuto")).toBool();
  document.subscriptions = subscriptionsOf(object.value(QStringLiteral("subscriptions")).toArray());
  const QJsonArray profiles = object.value(QStringLiteral("profiles")).toArray();
  document.profiles.reserve(profiles.size());
  PartSharer sharer;
  for (const QJsonValue& element : profiles) {
    Profile profile = Profile::fromJson(element.toObject());
    sharer.share(profile);
    if (!profile.id.isEmpty())
      document.profiles.append(std::move(profile));
  }
  document.selectedId = object.value(QStringLiteral("selectedId")).toString();
  return settled(std::move(document));
}

namespace {

bool scanProfiles(JsonScanner& scanner, QList<Profile>& profiles) {
  if (scanner.peek() != '[')
    return scanner.skipValue();
  // Counted first: growing the list as it fills copies it again and again,
  // and at start-up every copy lands on fresh memory. A count beyond any real
  // store's is left to growth.
  constexpr qsizetype maxReserved = 100000;
  profiles.reserve(std::min(scanner.arrayLengthAhead(), maxReserved));
  TextPool pool;
  PartSharer sharer;
  scanner.enterArray();
  while (scanner.nextElement()) {
    Profile profile;
    // An element that is not an object is rare enough to leave to Qt.
    if (scanner.peek() != '{' || !readProfileJson(scanner, pool, profile))
      return scanner.fail();
    sharer.share(profile);
    if (!profile.id.isEmpty())
      profiles.append(std::move(profile));
  }
  // The list is kept for the whole run: no room for a growth that will not come.
  if (profiles.capacity() > profiles.size() + profiles.size() / 8)
    profiles.squeeze();
  return !scanner.failed();
}

// One member of the store document and how the scan reads it; a value the
// scan cannot take fails the scanner.
struct StoreMember {
  std::string_view key;
  void (*read)(JsonScanner& scanner, StoreDocument& document);
};

constexpr std::array<StoreMember, 6> kStoreMembers{{
    {"settings",
     [](JsonScanner& scanner, StoreDocument& document) {
       QJsonValue value;
       if (scanner.readValue(value))
         document.settings = AppSettings::fromJson(value.toObject());
     }},
    {"localAuthInit",
     [](JsonScanner& scanner, StoreDocument& document) { document.localAuthInit = scanner.readIsTrue(); }},
    {"localAuthAuto",
     [](JsonScanner& scanner, StoreDocument& document) { document.localAuthAuto = scanner.readIsTrue(); }},
    {"subscriptions",
     [](JsonScanner& scanner, StoreDocument& document) {
       QJsonValue value;
       if (scanner.readValue(value))
         document.subscriptions = subscriptionsOf(value.toArray());
     }},
    {"profiles",
     [](JsonScanner& scanner, StoreDocument& document) { scanProfiles(scanner, document.profiles); }},
    {"selectedId",
     [](JsonScanner& scanner, StoreDocument& document) {
       readText(scanner, nullptr, document.selectedId, QString());
     }},
}};

// The store read in one pass over its text, without Qt's tree of it; on
// anything unusual the scanner fails and Qt's reader takes over.
std::optional<StoreDocument> scanStore(JsonScanner& scanner) {
  static constexpr auto keys = keysOf(kStoreMembers);
  StoreDocument document;
  bool empty = true;
  SeenKeys seen(scanner);
  std::string_view key;
  if (scanner.peek() != '{' || !scanner.enterObject()) {
    scanner.fail();
    return std::nullopt;
  }
  while (scanner.nextKey(key)) {
    empty = false;
    if (const int index = seen.find(key, keys); index < 0)
      scanner.skipValue();
    else
      kStoreMembers[std::size_t(index)].read(scanner, document);
    if (scanner.failed())
      return std::nullopt;
  }
  if (!scanner.atEnd()) {
    scanner.fail();
    return std::nullopt;
  }
  if (empty)
    return std::nullopt;
  return document;
}

}  // namespace

std::optional<StoreDocument> readStoreJson(QByteArrayView json) {
  JsonScanner scanner(json);
  std::optional<StoreDocument> document = scanStore(scanner);
  if (scanner.failed())
    return detail::readStoreJsonWithQt(json);
  return settled(std::move(document));
}

}  // namespace davad
