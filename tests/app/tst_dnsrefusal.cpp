#include "app/dnsrefusal.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class DnsRefusalTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void refusals_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QString>("reason");
    const QString singBox = u"Недопустимый адрес DNS-сервера sing-box"_s;
    QTest::addRow("defaults") << AppSettings().dnsRemote << AppSettings().dnsDirect << QString();
    QTest::addRow("public DoH by name") << u"https://dns.google/dns-query"_s << u"local"_s << QString();
    QTest::addRow("plain private server") << u"1.1.1.1"_s << u"192.168.1.1"_s << QString();
    QTest::addRow("DoH on a private address") << u"https://192.168.1.1/dns-query"_s << u"local"_s << singBox;
    QTest::addRow("DoT on a dotless name") << u"1.1.1.1"_s << u"tls://router"_s << singBox;
    QTest::addRow("DoQ on loopback") << u"quic://127.0.0.1"_s << u"local"_s << singBox;
    QTest::addRow("Xray's own local DoQ")
        << u"quic+local://10.0.0.1"_s << u"local"_s << u"Недопустимый адрес DNS-сервера Xray"_s;
  }
  void refusals() {
    QFETCH(QString, remote);
    QFETCH(QString, direct);
    QFETCH(QString, reason);
    for (const QString& mode : {connmode::proxy, connmode::tun}) {
      AppSettings settings;
      settings.mode = mode;
      settings.dnsRemote = remote;
      settings.dnsDirect = direct;
      QCOMPARE(dnsRefusal(settings, QString()).value_or(QString()), reason);
    }
  }
};

DAVAD_TEST_MAIN(DnsRefusalTest)
#include "tst_dnsrefusal.moc"
