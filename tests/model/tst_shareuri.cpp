#include "model/shareuri.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

using Query = QMap<QString, QString>;
using OptInt = std::optional<int>;
Q_DECLARE_METATYPE(OptInt)

class ShareUriTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parse_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("userInfo");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");
    QTest::addColumn<QString>("fragment");
    QTest::addRow("typical vless") << u"vless://id@srv:443?type=ws&path=%2Fws#My%20Server"_s << u"vless"_s
                                   << u"id"_s << u"srv"_s << u"443"_s << QString()
                                   << Query{{u"path"_s, u"/ws"_s}, {u"type"_s, u"ws"_s}} << u"My Server"_s;
    QTest::addRow("blanks and upper-case scheme") << u"  VLESS://a@h:1"_s << u"vless"_s << u"a"_s << u"h"_s
                                                  << u"1"_s << QString() << Query{} << QString();
    QTest::addRow("nothing behind the scheme")
        << u"ss://"_s << u"ss"_s << QString() << QString() << QString() << QString() << Query{} << QString();
    QTest::addRow("bracketed ipv6 with port")
        << u"trojan://pw@[2001:db8::1]:443"_s << u"trojan"_s << u"pw"_s << u"2001:db8::1"_s << u"443"_s
        << QString() << Query{} << QString();
    QTest::addRow("bracketed ipv6 without port")
        << u"trojan://pw@[2001:db8::1]"_s << u"trojan"_s << u"pw"_s << u"2001:db8::1"_s << QString()
        << QString() << Query{} << QString();
    QTest::addRow("junk behind bracket ignored")
        << u"trojan://pw@[::1]x"_s << u"trojan"_s << u"pw"_s << u"::1"_s << QString() << QString() << Query{}
        << QString();
    QTest::addRow("bare ipv6 cut at last colon")
        << u"x://2001:db8::1"_s << u"x"_s << QString() << u"2001:db8:"_s << u"1"_s << QString() << Query{}
        << QString();
    QTest::addRow("last at wins inside the path") << u"x://u@h/p@q"_s << u"x"_s << u"u@h/p"_s << u"q"_s
                                                  << QString() << QString() << Query{} << QString();
    QTest::addRow("path kept raw") << u"x://h:8/a%20b/c"_s << u"x"_s << QString() << u"h"_s << u"8"_s
                                   << u"/a%20b/c"_s << Query{} << QString();
    QTest::addRow("two colons") << u"x://h:80:90"_s << u"x"_s << QString() << u"h:80"_s << u"90"_s
                                << QString() << Query{} << QString();
    QTest::addRow("user info kept raw") << u"ss://a%40b@h:1"_s << u"ss"_s << u"a%40b"_s << u"h"_s << u"1"_s
                                        << QString() << Query{} << QString();
    QTest::addRow("query rules") << u"x://h?a=1&&b&a=2&=v"_s << u"x"_s << QString() << u"h"_s << QString()
                                 << QString()
                                 << Query{{u"a"_s, u"2"_s}, {u"b"_s, QString()}, {QString(), u"v"_s}}
                                 << QString();
    QTest::addRow("escaped keys") << u"x://h?%61=1&a=2&%2=3"_s << u"x"_s << QString() << u"h"_s << QString()
                                  << QString() << Query{{u"a"_s, u"2"_s}, {u"%2"_s, u"3"_s}} << QString();
    QTest::addRow("query decoding")
        << u"x://h?a=%ZZ&b=%E2%9C%93&c=1+2&d=x=y"_s << u"x"_s << QString() << u"h"_s << QString() << QString()
        << Query{{u"a"_s, u"%ZZ"_s}, {u"b"_s, u"✓"_s}, {u"c"_s, u"1+2"_s}, {u"d"_s, u"x=y"_s}} << QString();
    QTest::addRow("question mark after hash") << u"x://h#a?b=1"_s << u"x"_s << QString() << u"h"_s
                                              << QString() << QString() << Query{} << u"a?b=1"_s;
    QTest::addRow("fragment trimmed after decoding") << u"x://h#%20name%20"_s << u"x"_s << QString() << u"h"_s
                                                     << QString() << QString() << Query{} << u"name"_s;
    QTest::addRow("scheme with plus") << u"naive+https://u:p@h:443"_s << u"naive+https"_s << u"u:p"_s
                                      << u"h"_s << u"443"_s << QString() << Query{} << QString();
  }
  void parse() {
    QFETCH(QString, link);
    const ShareUri uri = parseShareUri(link);
    QTEST(uri.scheme, "scheme");
    QTEST(uri.userInfo, "userInfo");
    QTEST(uri.host, "host");
    QTEST(uri.port.toString(), "port");
    QTEST(uri.path, "path");
    Query query;  // what a lookup sees: the last value of a repeated key
    for (const auto& [key, value] : uri.query)
      query.insert(key.toString(), value);
    QTEST(query, "query");
    QTEST(uri.fragment, "fragment");
  }

  void parseErrors_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    for (const QString& bad :
         {u"vless:/a@h"_s, u"vless:a@h"_s, u"1ss://h"_s, u"://h"_s, u"vless"_s, QString()})
      QTest::addRow("%s", qPrintable(bad)) << bad << u"не ссылка"_s;
    QTest::addRow("unclosed bracket") << u"trojan://pw@[2001:db8::1"_s << u"некорректный IPv6-адрес"_s;
  }
  void parseErrors() {
    QFETCH(QString, link);
    QFETCH(QString, message);
    try {
      parseShareUri(link);
      QFAIL("no error");
    } catch (const FormatError& e) {
      QCOMPARE(e.message, message);
      QCOMPARE(QString::fromUtf8(e.what()), message);
    }
  }

  void q() {
    const ShareUri uri = parseShareUri(u"x://h?b&sni=&host=a&peer=p"_s);
    QCOMPARE(uri.q({u"b"_s}), std::nullopt);
    QCOMPARE(uri.q({u"sni"_s, u"peer"_s, u"host"_s}), std::optional<QString>(u"p"_s));
    QCOMPARE(uri.q({u"Host"_s}), std::nullopt);
  }

  // The keys point into the parsed text: a copy must keep answering after the
  // link it came from is changed and both are gone.
  void qOnCopyOutlivingTheLink_data() {
    QTest::addColumn<QString>("link");
    QTest::addRow("text shared with the link") << u"x://h?sni=a&%73ni=b&fp=c"_s;
    QTest::addRow("text trimmed from the link") << u"  x://h?sni=a&%73ni=b&fp=c\n"_s;
  }
  void qOnCopyOutlivingTheLink() {
    QFETCH(QString, link);
    ShareUri copy;
    {
      const ShareUri uri = parseShareUri(link);
      copy = uri;
      link.fill(u'z');
    }
    QCOMPARE(copy.q({u"sni"_s}), std::optional<QString>(u"b"_s));
    QCOMPARE(copy.q({u"fp"_s}), std::optional<QString>(u"c"_s));
  }

  void portInt_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<OptInt>("value");
    QTest::addRow("list and range") << u"443,8443-8450"_s << OptInt(443);
    QTest::addRow("range") << u"1-2"_s << OptInt(1);
    QTest::addRow("leading zeros") << u"00080"_s << OptInt(80);
    QTest::addRow("highest") << u"65535"_s << OptInt(65535);
    QTest::addRow("empty") << QString() << OptInt();
    QTest::addRow("zero") << u"0"_s << OptInt();
    QTest::addRow("too high") << u"65536"_s << OptInt();
    QTest::addRow("six digits") << u"123456"_s << OptInt();
    QTest::addRow("letter") << u"8o"_s << OptInt();
    QTest::addRow("starts with a separator") << u",80"_s << OptInt();
  }
  void portInt() {
    QFETCH(QString, port);
    QFETCH(OptInt, value);
    ShareUri uri;
    uri.port = port;
    try {
      QCOMPARE(OptInt(uri.portInt()), value);
    } catch (const FormatError& e) {
      QVERIFY2(!value, "threw for a valid port");
      QCOMPARE(e.message, u"некорректный порт «%1»"_s.arg(port));
    }
  }

  void parsePortDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptInt>("value");
    QTest::addRow("zero") << u"0"_s << OptInt(0);
    QTest::addRow("five nines") << u"99999"_s << OptInt(99999);
    QTest::addRow("empty") << QString() << OptInt();
    QTest::addRow("six digits") << u"123456"_s << OptInt();
    QTest::addRow("sign") << u"+1"_s << OptInt();
    QTest::addRow("trailing blank") << u"1 "_s << OptInt();
  }
  void parsePortDigits() {
    QFETCH(QString, text);
    QFETCH(OptInt, value);
    QCOMPARE(detail::parsePortDigits(text), value);
  }

  void shareSchemeLength() {
    QCOMPARE(detail::shareSchemeLength(u"hy2://x"), 3);
    QCOMPARE(detail::shareSchemeLength(u"a.b-c+d://"), 7);
    QCOMPARE(detail::shareSchemeLength(u"vless"), 0);
    QCOMPARE(detail::shareSchemeLength(u"vless:/"), 0);
    QCOMPARE(detail::shareSchemeLength(u"vl ess://"), 0);
    QCOMPARE(detail::shareSchemeLength(u"щ://"), 0);
  }
};

DAVAD_TEST_MAIN(ShareUriTest)
#include "tst_shareuri.moc"
