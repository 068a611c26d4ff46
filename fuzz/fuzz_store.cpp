#include "app/storedocument.h"
#include "platform/protecteddata.h"
#include "require.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

using namespace davad;

namespace {

// The envelope opens only whole: a failure hands out nothing, and what is
// sealed opens to the same bytes. Returns what `bytes` open to, or nullopt
// when they do not open.
std::optional<QByteArray> checkEnvelope(const QByteArray& bytes) {
  bool ok = true;
  const QByteArray plain = platform::unprotectData(bytes, &ok);
  if (!ok)
    require(plain.isEmpty());
  if (bytes.startsWith("PLAIN1"))
    require(ok && plain == bytes.mid(6));
  const std::optional<QByteArray> opened = ok ? std::optional(plain) : std::nullopt;
  const QByteArray sealed = platform::protectData(bytes);
  if (!sealed.isEmpty())
    require(platform::unprotectData(sealed, &ok) == bytes && ok);
  return opened;
}

// The scanner reads what Qt's reader reads, down to the kind of each number.
void checkAsQt(const QByteArray& json, const std::optional<StoreDocument>& document) {
  const std::optional<StoreDocument> qt = detail::readStoreJsonWithQt(json);
  require(document.has_value() == qt.has_value());
  if (!qt)
    return;
  require(document->settings == qt->settings && document->localAuthInit == qt->localAuthInit &&
          document->localAuthAuto == qt->localAuthAuto && document->subscriptions == qt->subscriptions &&
          document->profiles == qt->profiles && document->selectedId == qt->selectedId);
  require(storeJson(*document) == storeJson(*qt));
}

// A read document names a profile as selected whenever it has one, and what
// is written of it reads back as the same document.
void checkDocument(const QByteArray& json) {
  const std::optional<StoreDocument> document = readStoreJson(json);
  checkAsQt(json, document);
  if (!document)
    return;
  const QList<Profile>& profiles = document->profiles;
  require(std::all_of(profiles.cbegin(), profiles.cend(), [](const Profile& p) { return !p.id.isEmpty(); }));
  require(std::all_of(document->subscriptions.cbegin(), document->subscriptions.cend(),
                      [](const Subscription& s) { return !s.id.isEmpty(); }));
  if (profiles.isEmpty())
    require(document->selectedId.isEmpty());
  else
    require(std::any_of(profiles.cbegin(), profiles.cend(),
                        [&](const Profile& p) { return p.id == document->selectedId; }));
  const QByteArray written = storeJson(*document);
  const std::optional<StoreDocument> again = readStoreJson(written);
  require(again.has_value() && storeJson(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<QByteArray> plain = checkEnvelope(bytes);
  checkDocument(plain ? *plain : bytes);
  return 0;
}
