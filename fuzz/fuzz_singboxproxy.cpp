#include "gen/corechoice.h"
#include "gen/errors.h"
#include "gen/singbox_outbound.h"
#include "model/models.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// A stored profile either becomes a proxy side whose first item carries the tag,
// or is refused; a pinned certificate never reaches sing-box with the chain check off.
void checkProxy(const Profile& profile) {
  gen::SingboxProxy proxy;
  try {
    proxy = gen::singboxProxy(profile, u"proxy"_s);
  } catch (const UnsupportedProfile&) {
    return;
  }
  const QJsonArray& items = proxy.endpoints.isEmpty() ? proxy.outbounds : proxy.endpoints;
  if (items.isEmpty() || items.first()[u"tag"_s] != u"proxy"_s)
    std::abort();
  if (profile.custom || !profile.tls || !profile.tls->pin || profile.tls->pin->isEmpty())
    return;
  for (const QJsonArray& list : {proxy.outbounds, proxy.endpoints})
    for (const QJsonValue& item : list)
      if (item[u"tls"_s][u"insecure"_s].toBool())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject())
    return 0;
  const Profile profile = Profile::fromJson(document.object());
  const QList<CoreKind> cores = supportedCores(profile);
  try {
    if (!cores.contains(pickCore(profile, u"xray"_s)))
      std::abort();
  } catch (const UnsupportedProfile&) {
    if (!cores.isEmpty())
      std::abort();
  }
  checkProxy(profile);
  return 0;
}
