#include "update/signature.h"

#include "update/signature_p.h"
#include "update/testhooks.h"

#include <sodium.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

// The public half of the key pair that signs the update site's manifests.
const QStringList kPublisherKeys{u"VctHIBRg3TGjvG+xsjBARnm9Nmnv5TWiyOpZQoDQ1Co="_s};

constexpr qsizetype kKeyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype kSignatureBytes = crypto_sign_BYTES;

std::optional<QStringList> g_builtInKeysOverride;

std::optional<QByteArray> strictBase64(const QByteArray& text) {
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
      text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded)
    return std::nullopt;
  return decoded.decoded;
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArray trimmedAscii(const QByteArray& bytes) {
  qsizetype begin = 0;
  qsizetype end = bytes.size();
  while (begin < end && isAsciiSpace(bytes.at(begin)))
    ++begin;
  while (end > begin && isAsciiSpace(bytes.at(end - 1)))
    --end;
  return bytes.mid(begin, end - begin);
}

SignatureCheck refused(const QString& error) {
  return SignatureCheck{false, -1, error};
}

}  // namespace

QStringList builtInKeyTexts() {
  return g_builtInKeysOverride ? *g_builtInKeysOverride : kPublisherKeys;
}

QList<QByteArray> trustedKeys() {
  return decodeKeys(builtInKeyTexts());
}

QList<QByteArray> decodeKeys(const QStringList& texts) {
  QList<QByteArray> keys;
  for (const QString& text : texts) {
    const std::optional<QByteArray> key = strictBase64(text.trimmed().toLatin1());
    if (key && key->size() == kKeyBytes && !keys.contains(*key))
      keys.append(*key);
  }
  return keys;
}

SignatureCheck verifyManifest(const QByteArray& manifest, const QByteArray& signatureFile,
                              const QList<QByteArray>& keys) {
  if (keys.isEmpty())
    return refused(u"в этой сборке нет ключа проверки подписи"_s);
  if (signatureFile.size() > kSignatureMaxBytes)
    return refused(u"файл подписи больше %1 байт"_s.arg(kSignatureMaxBytes));
  const QByteArray text = trimmedAscii(signatureFile);
  if (text.isEmpty())
    return refused(u"файл подписи пуст"_s);
  const std::optional<QByteArray> signature = strictBase64(text);
  if (!signature || signature->size() != kSignatureBytes)
    return refused(u"файл подписи повреждён (нужна base64-строка 64 байт)"_s);

  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (keys.at(i).size() == kKeyBytes && ed25519Verify(manifest, *signature, keys.at(i)))
      return SignatureCheck{true, int(i), {}};
  }
  return refused(
      u"подпись не подходит ни к одному ключу приложения — файл изменён или подписан чужим ключом"_s);
}

bool ed25519Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& key) {
  if (signature.size() != kSignatureBytes || key.size() != kKeyBytes || sodium_init() < 0)
    return false;
  // libsodium also refuses a non-canonical S and keys or R of small order.
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<unsigned long long>(message.size()),
                                     reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

namespace testhooks {

void setBuiltInKeys(const QStringList& keys) {
  g_builtInKeysOverride = keys;
}

void resetBuiltInKeys() {
  g_builtInKeysOverride.reset();
}

}  // namespace testhooks

}  // namespace davad::update
