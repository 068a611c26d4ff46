#include "ed25519signer.h"
#include "testmain.h"
#include "update/signature.h"
#include "update/signature_p.h"
#include "update/testhooks.h"

#include <sodium.h>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QJsonObject keyFixtures() {
  return QJsonDocument::fromJson(test::readFixture(u"update/fixtures/ed25519.json"_s)).object();
}

QJsonObject rfcVector(int index) {
  return keyFixtures().value(u"rfc8032"_s).toArray().at(index).toObject();
}

QByteArray hexField(const QJsonObject& row, const QString& key) {
  return QByteArray::fromHex(row.value(key).toString().toLatin1());
}

// What a sound build key must be: a canonical point of the prime-order group.
bool isUsablePublicKey(const QByteArray& key) {
  return key.size() == crypto_sign_PUBLICKEYBYTES && key != QByteArray(key.size(), '\0') &&
         crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(key.constData())) == 1;
}

// Adds the group order L to the S half of a signature (little-endian).
QByteArray withSPlusL(QByteArray signature) {
  static const unsigned char order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                          0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    const unsigned sum = static_cast<unsigned char>(signature[32 + i]) + order[i] + carry;
    signature[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  return signature;
}

const QString kNoKey = u"в этой сборке нет ключа проверки подписи"_s;
const QString kTooBig = u"файл подписи больше 1024 байт"_s;
const QString kEmpty = u"файл подписи пуст"_s;
const QString kDamaged = u"файл подписи повреждён (нужна base64-строка 64 байт)"_s;
const QString kNoMatch =
    u"подпись не подходит ни к одному ключу приложения — файл изменён или подписан чужим ключом"_s;

}  // namespace

class Signature : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { update::testhooks::resetBuiltInKeys(); }

  void rfc8032Vectors_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < 3; ++i)
      QTest::addRow("%s", qPrintable(rfcVector(i).value(u"name"_s).toString())) << i;
  }
  void rfc8032Vectors() {
    QFETCH(int, index);
    const QJsonObject row = rfcVector(index);
    const QByteArray key = hexField(row, u"public"_s);
    const QByteArray message = hexField(row, u"message"_s);
    const QByteArray signature = hexField(row, u"signature"_s);
    QVERIFY(update::ed25519Verify(message, signature, key));
    // The signer helper makes the same key and signature from the secret seed.
    const test::Ed25519Signer signer(hexField(row, u"secret"_s));
    QCOMPARE(signer.publicKey(), key);
    QCOMPARE(signer.sign(message), signature);
  }

  void verifyManifest_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QByteArray>("signatureFile");
    QTest::addColumn<QList<QByteArray>>("keys");
    QTest::addColumn<int>("keyIndex");  // -1: refused
    QTest::addColumn<QString>("error");

    const QJsonObject rfc1 = rfcVector(0);
    const QByteArray key = hexField(rfc1, u"public"_s);
    const QByteArray signature = hexField(rfc1, u"signature"_s);
    const QByteArray file = signature.toBase64();
    const QByteArray foreign = test::Ed25519Signer(test::fixtureSeed(u"foreign"_s)).publicKey();
    const QList<QByteArray> keys{key};

    QTest::addRow("rfc 8032 test 1") << QByteArray() << file << keys << 0 << QString();
    QTest::addRow("behind a foreign key")
        << QByteArray() << file << QList<QByteArray>{foreign, key} << 1 << QString();
    QTest::addRow("line feed after, blanks before") << QByteArray() << "  " + file + "\r\n"
                                                    << keys << 0 << QString();
    QTest::addRow("exactly 1024 bytes examined")
        << QByteArray() << file + QByteArray(1024 - file.size(), ' ') << keys << 0 << QString();
    QTest::addRow("changed byte") << QByteArray("x") << file << keys << -1 << kNoMatch;
    QTest::addRow("wrong key") << QByteArray() << file << QList<QByteArray>{foreign} << -1 << kNoMatch;
    QTest::addRow("key of 31 bytes skipped")
        << QByteArray() << file << QList<QByteArray>{key.left(31)} << -1 << kNoMatch;
    QTest::addRow("S not below L") << QByteArray() << withSPlusL(signature).toBase64() << keys << -1
                                   << kNoMatch;
    QTest::addRow("no key") << QByteArray() << file << QList<QByteArray>{} << -1 << kNoKey;
    QTest::addRow("1025 bytes, before decoding")
        << QByteArray() << QByteArray(1025, '!') << keys << -1 << kTooBig;
    QTest::addRow("blanks only") << QByteArray() << QByteArray(" \n\t \r\n") << keys << -1 << kEmpty;
    QTest::addRow("empty") << QByteArray() << QByteArray() << keys << -1 << kEmpty;
    QTest::addRow("line break inside")
        << QByteArray() << file.left(40) + "\n" + file.mid(40) << keys << -1 << kDamaged;
    QTest::addRow("outside the alphabet") << QByteArray() << file.left(87) + "*" << keys << -1 << kDamaged;
    QTest::addRow("url-safe alphabet")
        << QByteArray() << QByteArray(86, '_') + "==" << keys << -1 << kDamaged;
    QTest::addRow("63 bytes") << QByteArray() << signature.left(63).toBase64() << keys << -1 << kDamaged;
    QTest::addRow("65 bytes") << QByteArray() << (signature + 'x').toBase64() << keys << -1 << kDamaged;
  }
  void verifyManifest() {
    QFETCH(QByteArray, manifest);
    QFETCH(QByteArray, signatureFile);
    QFETCH(QList<QByteArray>, keys);
    QFETCH(int, keyIndex);
    QFETCH(QString, error);
    const update::SignatureCheck check = update::verifyManifest(manifest, signatureFile, keys);
    QCOMPARE(check.error, error);
    QCOMPARE(check.ok, keyIndex >= 0);
    QCOMPARE(check.keyIndex, keyIndex);
  }

  void anySingleByteChangeBreaksTheSignature() {
    const test::Ed25519Signer signer(test::fixtureSeed(u"publisher"_s));
    const QByteArray manifest = "{\"windows\":{\"version\":\"0.6.0\"}}\n";
    const QByteArray file = signer.signatureFile(manifest);
    QVERIFY(update::verifyManifest(manifest, file, {signer.publicKey()}).ok);
    QVERIFY(!update::verifyManifest(manifest.chopped(1), file, {signer.publicKey()}).ok);
    QVERIFY(!update::verifyManifest(manifest.chopped(1) + "\r\n", file, {signer.publicKey()}).ok);
  }

  // With an all-zero key, R the neutral point and S = 0 would pass a verifier
  // that skips the small-order check, for every message.
  void smallOrderKeyAcceptsNoForgery() {
    QByteArray forged(64, '\0');
    forged[0] = 1;
    const QByteArray zeroKey(32, '\0');
    QByteArray neutralKey(32, '\0');
    neutralKey[0] = 1;
    for (const QByteArray& key : {zeroKey, neutralKey}) {
      QVERIFY(!update::ed25519Verify("any manifest", forged, key));
      QCOMPARE(update::verifyManifest("any manifest", forged.toBase64(), {key}).error, kNoMatch);
    }
  }

  void decodeKeys_data() {
    const QString key = test::Ed25519Signer(test::fixtureSeed(u"publisher"_s)).publicKeyBase64();
    const QString other = test::Ed25519Signer(test::fixtureSeed(u"foreign"_s)).publicKeyBase64();
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("kept");  // base64 of the kept keys
    QTest::addRow("one key") << QStringList{key} << QStringList{key};
    QTest::addRow("same key twice, once with blanks")
        << QStringList{key, u"  "_s + key + u"\n"_s} << QStringList{key};
    QTest::addRow("order kept") << QStringList{other, key} << QStringList{other, key};
    QTest::addRow("31 bytes") << QStringList{QString::fromLatin1(QByteArray(31, 'k').toBase64())}
                              << QStringList{};
    QTest::addRow("33 bytes") << QStringList{QString::fromLatin1(QByteArray(33, 'k').toBase64())}
                              << QStringList{};
    QTest::addRow("invalid characters") << QStringList{key.left(43) + u"*"_s, key} << QStringList{key};
    QTest::addRow("misplaced padding") << QStringList{u"="_s + key.left(43)} << QStringList{};
    QTest::addRow("not latin-1") << QStringList{key.left(43) + u"ж"_s} << QStringList{};
  }
  void decodeKeys() {
    QFETCH(QStringList, texts);
    QFETCH(QStringList, kept);
    QStringList decoded;
    for (const QByteArray& key : update::decodeKeys(texts))
      decoded.append(QString::fromLatin1(key.toBase64()));
    QCOMPARE(decoded, kept);
  }

  // The keys this build ships must be real public keys: never all zero and
  // never of small order, which would make forged signatures pass elsewhere.
  void builtInKeysAreUsable() {
    const QStringList texts = update::builtInKeyTexts();
    QVERIFY(!texts.isEmpty());
    const QList<QByteArray> keys = update::trustedKeys();
    QCOMPARE(keys.size(), texts.size());
    for (const QByteArray& key : keys)
      QVERIFY2(isUsablePublicKey(key), key.toBase64().constData());
  }

  void unusableKeysAreRecognised_data() {
    QTest::addColumn<QByteArray>("key");
    QByteArray neutral(32, '\0');
    neutral[0] = 1;
    QByteArray orderTwo(32, '\0');  // y = -1
    orderTwo[0] = char(0xec);
    for (int i = 1; i < 31; ++i)
      orderTwo[i] = char(0xff);
    orderTwo[31] = 0x7f;
    QTest::addRow("all zero") << QByteArray(32, '\0');
    QTest::addRow("neutral point") << neutral;
    QTest::addRow("order two") << orderTwo;
  }
  void unusableKeysAreRecognised() {
    QFETCH(QByteArray, key);
    QVERIFY(!isUsablePublicKey(key));
  }

  void builtInKeysAreASeam() {
    const test::Ed25519Signer signer(test::fixtureSeed(u"publisher"_s));
    update::testhooks::setBuiltInKeys({signer.publicKeyBase64()});
    QCOMPARE(update::trustedKeys(), QList<QByteArray>{signer.publicKey()});
    update::testhooks::setBuiltInKeys({});
    QCOMPARE(update::verifyManifest("{}", signer.signatureFile("{}"), update::trustedKeys()).error, kNoKey);
  }
};

DAVAD_TEST_MAIN(Signature)
#include "tst_signature.moc"
