#include "import/links.h"
#include "import/links_p.h"
#include "model/util_ids.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class LinksTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void looksLikeShareLink_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::addRow("naive+quic upper case") << u"NAIVE+QUIC://u:p@h:443"_s << true;
    QTest::addRow("wg with nothing behind") << u"wg://"_s << true;
    QTest::addRow("ss with arbitrary text") << u"  ss://%%%[[[ @@"_s << true;
    QTest::addRow("every scheme: hy2") << u"hy2://x"_s << true;
    QTest::addRow("every scheme: socks5") << u"socks5://x"_s << true;
    QTest::addRow("http") << u"http://example.com"_s << false;
    QTest::addRow("one slash") << u"vless:/x"_s << false;
    QTest::addRow("digit first") << u"1vless://x"_s << false;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("naive without transport") << u"naive://x"_s << false;
    QTest::addRow("text before the scheme") << u"see vless://x"_s << false;
  }
  void looksLikeShareLink() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(davad::looksLikeShareLink(text), expected);
  }

  void notLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addRow("http") << u"http://x"_s;
    QTest::addRow("one slash") << u"vless:/x"_s;
    QTest::addRow("digit first") << u"1ss://x"_s;
    QTest::addRow("empty") << QString();
    QTest::addRow("blanks") << u"  \t "_s;
    QTest::addRow("unknown scheme") << u"vlessx://id@h:443"_s;
  }
  void notLinks() {
    QFETCH(QString, text);
    std::optional<Profile> profile;
    try {
      profile = parseLink(text, u"manual"_s);
    } catch (const FormatError& e) {
      QFAIL(qPrintable(e.message));
    }
    QVERIFY(!profile);
  }

  void base() {
    const Profile p = links::base(u"trojan"_s, parseShareUri(u"trojan://pw@[2001:db8::1]:8443#%20Name%20"_s));
    QCOMPARE(p.protocol, u"trojan"_s);
    QCOMPARE(p.server, u"2001:db8::1"_s);
    QCOMPARE(p.port, 8443);
    QCOMPARE(p.name, u"Name"_s);
    QCOMPARE(p.groupId, Profile::manualGroup);
  }

  void baseRejectsPort_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing") << u"x://pw@h"_s << u"некорректный порт «»"_s;
    QTest::addRow("zero") << u"x://pw@h:0"_s << u"некорректный порт «0»"_s;
    QTest::addRow("letters") << u"x://pw@h:44a"_s << u"некорректный порт «44a»"_s;
  }
  void baseRejectsPort() {
    QFETCH(QString, link);
    QFETCH(QString, message);
    try {
      links::base(u"x"_s, parseShareUri(link));
      QFAIL("accepted");
    } catch (const FormatError& e) {
      QCOMPARE(e.message, message);
    }
  }

  void completion_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addRow("name cleaned") << u"h"_s << u"\u202Eev\u0007il\n"_s << u"evil"_s;
    QTest::addRow("empty name") << u"h"_s << QString() << u"h:443"_s;
    QTest::addRow("only direction marks") << u"h"_s << u"\u200E\u202B\u0001"_s << u"h:443"_s;
    QTest::addRow("ipv6 without brackets") << u"2001:db8::1"_s << QString() << u"2001:db8::1:443"_s;
    QTest::addRow("long name cut") << u"h"_s << QString(257, u'n') << QString(256, u'n');
    QTest::addRow("cut never splits a pair") << u"h"_s << (QString(255, u'n') + u"😀"_s) << QString(255, u'n');
    QTest::addRow("long fallback cut") << QString(300, u'h') << QString() << QString(256, u'h');
  }
  void completion() {
    QFETCH(QString, server);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Profile p;
    p.server = server;
    p.port = 443;
    p.name = name;
    links::completeProfile(p, u"X://a#b"_s, u"sub1"_s);
    QCOMPARE(p.name, expected);
    QCOMPARE(p.groupId, u"sub1"_s);
    QCOMPARE(p.source, u"X://a#b"_s);
  }

  void completionIds() {
    const auto idOf = [](const QString& link, const QString& group) {
      Profile p;
      p.server = u"h"_s;
      links::completeProfile(p, link, group);
      return p.id;
    };
    QCOMPARE(idOf(u"vless://a@h:1#one"_s, u"g"_s), idOf(u"vless://a@h:1#two"_s, u"g"_s));
    QCOMPARE(idOf(u"vless://a@h:1"_s, u"g"_s), idOf(u"vless://a@h:1#"_s, u"g"_s));
    QCOMPARE(idOf(u"vless://a@h:1"_s, u"g"_s), hashId(u"g|vless://a@h:1"_s));
    QVERIFY(idOf(u"vless://a@h:1"_s, u"g"_s) != idOf(u"vless://a@h:1"_s, u"manual"_s));
    QVERIFY(idOf(u"vless://a@h:1"_s, u"g"_s) != idOf(u"vless://a@h:2"_s, u"g"_s));
  }

  void completionNeedsServer() {
    Profile p;
    p.port = 443;
    try {
      links::completeProfile(p, u"trojan://pw@:443"_s, u"g"_s);
      QFAIL("accepted");
    } catch (const FormatError& e) {
      QCOMPARE(e.message, u"в ссылке нет адреса сервера"_s);
    }
  }
};

DAVAD_TEST_MAIN(LinksTest)
#include "tst_links.moc"
