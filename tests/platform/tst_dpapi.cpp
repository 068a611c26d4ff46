#include <unistd.h>
#include <QTemporaryDir>

#include "platform/os/simcontrol.h"
#include "platform/protecteddata.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class Dpapi : public QObject {
  Q_OBJECT
  QTemporaryDir m_sim;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_sim.isValid());
    qputenv("DAVAD_SIM_ROOT", m_sim.path().toUtf8());
  }

  void cleanup() {
    os::sim::setFlag("dpapi-fail", false);
    os::sim::setProtectionUid(std::nullopt);
  }

  void roundTrip_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray(1, '\0');
    QByteArray large(8 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
      large[i] = static_cast<char>(i * 131 % 251);
    QTest::newRow("8 MiB") << large;
  }

  void roundTrip() {
    QFETCH(QByteArray, plain);
    const QByteArray sealed = platform::protectData(plain);
    QVERIFY(sealed.startsWith("DPAPI1"));
    bool ok = false;
    QCOMPARE(platform::unprotectData(sealed, &ok), plain);
    QVERIFY(ok);
    QCOMPARE(platform::unprotectData(sealed), plain);
    QByteArray read;
    QVERIFY(
        platform::readProtectedData(sealed, [&read](QByteArrayView bytes) { read = bytes.toByteArray(); }));
    QCOMPARE(read, plain);
  }

  // Files written by earlier versions must open, and theirs open ours: the
  // stand-in's bytes for a fixed user, digest included, stay what they were.
  void envelopeBytesAreStable() {
    os::sim::setProtectionUid(1000);
    QCOMPARE(platform::protectData("secret").toHex(),
             QByteArray("44504150493153494d4450415049000003e8736563726574033b9f21a1e61633"));
  }

  void plainEnvelopeIsStillRead_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("tag alone") << QByteArray("PLAIN1") << QByteArray();
    QTest::newRow("with data") << QByteArray("PLAIN1{\"profiles\":[]}") << QByteArray("{\"profiles\":[]}");
  }

  void plainEnvelopeIsStillRead() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, plain);
    bool ok = false;
    const QByteArray opened = platform::unprotectData(data, &ok);
    QVERIFY(ok);
    QCOMPARE(opened, plain);
  }

  void badEnvelopeFails_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray sealed = platform::protectData("secret");
    QByteArray tampered = sealed;
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x20);
    QTest::newRow("foreign tag") << QByteArray("JSON01{}");
    QTest::newRow("no tag, plain JSON") << QByteArray("{\"profiles\":[]}");
    QTest::newRow("tag alone") << QByteArray("DPAPI1");
    QTest::newRow("tag and garbage") << QByteArray("DPAPI1 this is no sealed blob at all");
    QTest::newRow("shorter than a tag") << QByteArray("PLAIN");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("tampered") << tampered;
    QTest::newRow("cut short") << sealed.first(sealed.size() - 1);
  }

  void badEnvelopeFails() {
    QFETCH(QByteArray, data);
    bool ok = true;
    QCOMPARE(platform::unprotectData(data, &ok), QByteArray());
    QVERIFY(!ok);
    QCOMPARE(platform::unprotectData(data, nullptr), QByteArray());
    bool called = false;
    QVERIFY(!platform::readProtectedData(data, [&called](QByteArrayView) { called = true; }));
    QVERIFY(!called);
  }

  void anotherUserCannotOpen() {
    os::sim::setProtectionUid(getuid() + 1);
    const QByteArray sealed = platform::protectData("secret");
    QVERIFY(!sealed.isEmpty());
    os::sim::setProtectionUid(std::nullopt);
    bool ok = true;
    QCOMPARE(platform::unprotectData(sealed, &ok), QByteArray());
    QVERIFY(!ok);
  }

  void refusedProtectionGivesNothing() {
    os::sim::setFlag("dpapi-fail", true);
    QCOMPARE(platform::protectData("secret"), QByteArray());
  }
};

DAVAD_TEST_MAIN(Dpapi)
#include "tst_dpapi.moc"
