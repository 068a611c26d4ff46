#include "require.h"
#include "update/manifest.h"
#include "update/signature.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Whatever the manifest, an accepted release holds only values that passed
// the rules.
void checkParsed(const QByteArray& bytes) {
  const update::ParsedLatest parsed = update::parseLatest(bytes, u"windows"_s, false);
  require(parsed.kind >= update::ParsedLatest::Ok && parsed.kind <= update::ParsedLatest::BadFile);
  if (parsed.kind != update::ParsedLatest::Ok) {
    require(!parsed.error.isEmpty());
    return;
  }
  const update::Release& release = parsed.release;
  require(release.version.size() <= 32 && update::parseVersion(release.version).has_value());
  require(update::isTrustedDownloadUrl(release.url));
  require(update::isSha256Hex(release.sha256) && release.sha256 == release.sha256.toLower());
  require(release.notes.size() <= 2000);
  require(release.channel.isEmpty() || update::isTelegramChannelUrl(release.channel));
}

// Keys come out of their texts whole and once each; a check either names the
// key that matched or gives a reason.
void checkSignature(const QByteArray& bytes) {
  const QList<QByteArray> keys = update::decodeKeys(QString::fromLatin1(bytes).split(u'\n'));
  QSet<QByteArray> seen;
  for (const QByteArray& key : keys) {
    require(key.size() == 32 && !seen.contains(key));
    seen.insert(key);
  }
  const qsizetype split = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0)) * 5;
  const QByteArray signatureFile = bytes.mid(1, split);
  const QByteArray manifest = bytes.mid(1 + split);
  const update::SignatureCheck check = update::verifyManifest(manifest, signatureFile, keys);
  if (check.ok)
    require(check.keyIndex >= 0 && check.keyIndex < keys.size() && check.error.isEmpty());
  else
    require(check.keyIndex == -1 && !check.error.isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  checkParsed(bytes);
  checkSignature(bytes);
  return 0;
}
