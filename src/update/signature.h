#pragma once

// The detached Ed25519 signature "latest.json.sig" of the update manifest,
// checked against the publisher keys built into the client.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace davad::update {

struct SignatureCheck {
  bool ok = false;
  int keyIndex = -1;  // position of the key that matched
  QString error;      // the reason when ok is false
};

inline constexpr qsizetype kSignatureMaxBytes = 1024;

// The built-in publisher keys, decoded.
QList<QByteArray> trustedKeys();
// Strict standard base64 of 32 bytes each; bad entries and repeats are dropped.
QList<QByteArray> decodeKeys(const QStringList& texts);
// Checks the signature file against the manifest's exact bytes; the first
// key that matches wins.
SignatureCheck verifyManifest(const QByteArray& manifest, const QByteArray& signatureFile,
                              const QList<QByteArray>& keys);
// A 64-byte signature of the message by the 32-byte public key.
bool ed25519Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& key);

}  // namespace davad::update
