#pragma once

#include <QByteArray>
#include <QString>

namespace davad::test {

// An Ed25519 key pair made from a fixed 32-byte seed, so signatures are
// reproducible; signs manifests the way the update site does.
class Ed25519Signer {
 public:
  explicit Ed25519Signer(const QByteArray& seed);

  QByteArray publicKey() const { return m_publicKey; }
  // The key as the client's built-in key list writes it.
  QString publicKeyBase64() const;
  // The 64-byte detached signature of the message.
  QByteArray sign(const QByteArray& message) const;
  // The contents of "latest.json.sig" for the message: base64 and a line feed.
  QByteArray signatureFile(const QByteArray& message) const;

 private:
  QByteArray m_publicKey;
  QByteArray m_secretKey;
};

// The fixed seed `name` ("publisher", "foreign") of the update tests' key
// fixtures; fails the running test when the fixtures cannot be read.
QByteArray fixtureSeed(const QString& name);

}  // namespace davad::test
