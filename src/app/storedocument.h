#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "model/models.h"

namespace davad {

// What "store.dat" holds inside its protected envelope.
struct StoreDocument {
  AppSettings settings;
  bool localAuthInit = false;  // the local-proxy login was generated once
  bool localAuthAuto = false;  // the current login is the generated one
  QList<Subscription> subscriptions;
  QList<Profile> profiles;
  QString selectedId;
};

// The compact JSON text of the document, version 1.
QByteArray storeJson(const StoreDocument& document);

// The document in `json`; nullopt when it is not a JSON object or is the
// empty object. Elements without an id are skipped; a selected id that names
// no profile becomes the first profile's, or empty.
std::optional<StoreDocument> readStoreJson(QByteArrayView json);

namespace detail {
// The same document through Qt's JSON reader alone: what readStoreJson falls
// back to for text its own scanner leaves alone, and the rule it must match.
std::optional<StoreDocument> readStoreJsonWithQt(QByteArrayView json);
}  // namespace detail

}  // namespace davad
