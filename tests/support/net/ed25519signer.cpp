#include "ed25519signer.h"

#include <sodium.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "testmain.h"

namespace davad::test {

namespace {

unsigned char* bytes(QByteArray& array) {
  return reinterpret_cast<unsigned char*>(array.data());
}

const unsigned char* bytes(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
}

}  // namespace

Ed25519Signer::Ed25519Signer(const QByteArray& seed)
    : m_publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), m_secretKey(crypto_sign_SECRETKEYBYTES, '\0') {
  if (seed.size() != crypto_sign_SEEDBYTES || sodium_init() < 0 ||
      crypto_sign_seed_keypair(bytes(m_publicKey), bytes(m_secretKey), bytes(seed)) != 0)
    QTest::qFail("Ed25519 test key could not be made", __FILE__, __LINE__);
}

QString Ed25519Signer::publicKeyBase64() const {
  return QString::fromLatin1(m_publicKey.toBase64());
}

QByteArray Ed25519Signer::sign(const QByteArray& message) const {
  QByteArray signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(bytes(signature), nullptr, bytes(message),
                       static_cast<unsigned long long>(message.size()), bytes(m_secretKey));
  return signature;
}

QByteArray Ed25519Signer::signatureFile(const QByteArray& message) const {
  return sign(message).toBase64() + '\n';
}

QByteArray fixtureSeed(const QString& name) {
  const QJsonObject fixtures =
      QJsonDocument::fromJson(readFixture(QStringLiteral("update/fixtures/ed25519.json"))).object();
  return QByteArray::fromHex(
      fixtures.value(QStringLiteral("seeds")).toObject().value(name).toString().toLatin1());
}

}  // namespace davad::test
