#include "model/privateranges.h"
#include "testmain.h"

using namespace davad;

namespace {
constexpr quint32 v4(quint32 a, quint32 b, quint32 c, quint32 d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

bool ipv6WithFirstBytes(quint8 first, quint8 second) {
  quint8 bytes[16] = {};
  bytes[0] = first;
  bytes[1] = second;
  bytes[15] = 1;
  return isPrivateIpv6(bytes);
}
}  // namespace

class PrivateRanges : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ipv4_data() {
    QTest::addColumn<quint32>("address");
    QTest::addColumn<bool>("isPrivate");
    QTest::addRow("10.0.0.0") << v4(10, 0, 0, 0) << true;
    QTest::addRow("10.255.255.255") << v4(10, 255, 255, 255) << true;
    QTest::addRow("11.0.0.1") << v4(11, 0, 0, 1) << false;
    QTest::addRow("9.255.255.255") << v4(9, 255, 255, 255) << false;
    QTest::addRow("172.16.0.0") << v4(172, 16, 0, 0) << true;
    QTest::addRow("172.31.255.255") << v4(172, 31, 255, 255) << true;
    QTest::addRow("172.15.255.255") << v4(172, 15, 255, 255) << false;
    QTest::addRow("172.32.0.0") << v4(172, 32, 0, 0) << false;
    QTest::addRow("192.168.0.1") << v4(192, 168, 0, 1) << true;
    QTest::addRow("192.169.0.1") << v4(192, 169, 0, 1) << false;
    QTest::addRow("192.167.255.255") << v4(192, 167, 255, 255) << false;
    QTest::addRow("127.0.0.1 is loopback, not private") << v4(127, 0, 0, 1) << false;
    QTest::addRow("100.64.0.1 is shared, not private") << v4(100, 64, 0, 1) << false;
  }
  void ipv4() {
    QFETCH(quint32, address);
    QFETCH(bool, isPrivate);
    QCOMPARE(isPrivateIpv4(address), isPrivate);
  }

  void ipv6() {
    QVERIFY(ipv6WithFirstBytes(0xFC, 0x00));
    QVERIFY(ipv6WithFirstBytes(0xFD, 0x12));
    QVERIFY(!ipv6WithFirstBytes(0xFB, 0xFF));
    QVERIFY(!ipv6WithFirstBytes(0xFE, 0x80));  // link-local
    QVERIFY(!ipv6WithFirstBytes(0xFE, 0xC0));  // site-local
    QVERIFY(!ipv6WithFirstBytes(0x20, 0x01));
    QVERIFY(!ipv6WithFirstBytes(0x00, 0x00));
  }
};

DAVAD_TEST_MAIN(PrivateRanges)
#include "tst_privateranges.moc"
