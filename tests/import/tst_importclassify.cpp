#include "import/classify.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QString b64(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

}  // namespace

class ImportClassify : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void classify_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("items");
    const QString share = u"vless://id@host:443?security=tls#Name"_s;
    const QString wgConfig = u"  [Interface]\nPrivateKey = x\n\n[Peer]\nEndpoint = h:51820\n"_s;
    QTest::addRow("blank") << u" \n\t "_s << QStringList() << QStringList();
    QTest::addRow("json object, lines and all")
        << u"\n{\n \"a\": 1\n}\n"_s << QStringList() << QStringList{u"{\n \"a\": 1\n}"_s};
    QTest::addRow("bracketed config file")
        << wgConfig << QStringList()
        << QStringList{u"[Interface]\nPrivateKey = x\n\n[Peer]\nEndpoint = h:51820"_s};
    QTest::addRow("mixed lines") << u"https://sub.example.com/a\r\n  HTTP://Sub.Example.com/B  \n\n"_s +
                                        share + u"\n# comment\nftp://x"_s
                                 << QStringList{u"https://sub.example.com/a"_s, u"HTTP://Sub.Example.com/B"_s}
                                 << QStringList{share, u"# comment"_s, u"ftp://x"_s};
    QTest::addRow("import with query and url=")
        << u"vodevuvo://import?url=https%3A%2F%2Fsub.example.com%2Fs%3Fa%3D1"_s
        << QStringList{u"https://sub.example.com/s?a=1"_s} << QStringList();
    QTest::addRow("subscribe with base64 share link")
        << u"davad://subscribe/"_s + b64(share) << QStringList() << QStringList{share};
    QTest::addRow("scheme and verb in capitals")
        << u"DAVAD://SUBSCRIBE/?URL=http://h/"_s << QStringList{u"http://h/"_s} << QStringList();
    QTest::addRow("add verb, plain payload")
        << u"davad://add/"_s + share << QStringList() << QStringList{share};
    QTest::addRow("install-config verb")
        << u"vodevuvo://install-config?url=https://h/c"_s << QStringList{u"https://h/c"_s} << QStringList();
    QTest::addRow("payload without slash or query")
        << u"davad://importhttps://h/"_s << QStringList{u"https://h/"_s} << QStringList();
    QTest::addRow("ends at the verb")
        << u"davad://import"_s << QStringList() << QStringList{u"davad://import"_s};
    QTest::addRow("unknown verb") << u"davad://open/https://h/"_s << QStringList()
                                  << QStringList{u"davad://open/https://h/"_s};
    QTest::addRow("ends after the slash") << u"davad://import/"_s << QStringList() << QStringList{u"/"_s};
    QTest::addRow("ends after url=") << u"davad://import?url="_s << QStringList() << QStringList{u"url="_s};
    QTest::addRow("ends after slash, query and url=")
        << u"davad://import/?url="_s << QStringList() << QStringList{u"url="_s};
    QTest::addRow("base64 of several lines") << u"davad://import/"_s + b64(share + u"\n"_s + share)
                                             << QStringList() << QStringList{share + u"\n"_s + share};
    QTest::addRow("payload neither link nor base64")
        << u"davad://import/hello world"_s << QStringList() << QStringList{u"hello world"_s};
    QTest::addRow("payload decoding to nothing") << u"davad://import/=="_s << QStringList() << QStringList();
    QTest::addRow("deep link among lines") << u"https://a/\nvodevuvo://add/"_s + b64(u"https://b/"_s)
                                           << QStringList{u"https://a/"_s, u"https://b/"_s} << QStringList();
  }
  void classify() {
    QFETCH(QString, text);
    const ImportParts parts = classifyImport(text);
    QTEST(parts.urls, "urls");
    QTEST(parts.items, "items");
  }

  void subscriptionUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addRow("plain") << u"https://sub.example.com/s?x=1#f"_s << true;
    QTest::addRow("http, no path") << u"http://h"_s << true;
    QTest::addRow("scheme in capitals") << u"HTTPS://h/"_s << true;
    QTest::addRow("backslashes") << u"https:\\\\h\\s"_s << true;
    QTest::addRow("user, password and port") << u"https://user:pass@h:8443/s"_s << true;
    QTest::addRow("port of five nines") << u"https://h:99999/"_s << true;
    QTest::addRow("long digit port") << u"https://h:000000000000000000000080/"_s << true;
    QTest::addRow("empty port") << u"https://h:/"_s << true;
    QTest::addRow("signed port") << u"https://h:+80/"_s << true;
    QTest::addRow("hexadecimal port") << u"https://h:0x50/"_s << true;
    QTest::addRow("ipv6 loopback with port") << u"https://[::1]:8080/"_s << true;
    QTest::addRow("ipv6 after user info") << u"https://u@[2001:db8::1]/"_s << true;
    QTest::addRow("zone written as percent 25") << u"https://[fe80::1%25eth0]/"_s << true;
    QTest::addRow("zone with escapes") << u"https://[fe80::1%25en%41]/"_s << true;
    QTest::addRow("empty zone") << u"https://[fe80::1%]/"_s << true;
    QTest::addRow("ipvfuture") << u"https://[v1f.a:b!$~]/"_s << true;
    QTest::addRow("slash inside a literal") << u"https://[v1./]/"_s << false;
    QTest::addRow("leading blank") << u" https://h/"_s << false;
    QTest::addRow("empty host") << u"https://"_s << false;
    QTest::addRow("empty host before path") << u"https:///s"_s << false;
    QTest::addRow("only user info") << u"https://u@/"_s << false;
    QTest::addRow("two @") << u"https://a@b@c/"_s << false;
    QTest::addRow("bracket in user info") << u"https://a[@h/"_s << false;
    QTest::addRow("digit then letter o") << u"https://h:8o/"_s << false;
    QTest::addRow("two ports") << u"https://h:1:2/"_s << false;
    QTest::addRow("unclosed literal") << u"https://[::1/"_s << false;
    QTest::addRow("ipvfuture with capital V") << u"https://[V1.x]/"_s << false;
    QTest::addRow("ipvfuture without hex") << u"https://[v.x]/"_s << false;
    QTest::addRow("ipvfuture without tail") << u"https://[v1.]/"_s << false;
    QTest::addRow("text after the literal") << u"https://[::1]x/"_s << false;
    QTest::addRow("bracket in a name") << u"https://h[1]/"_s << false;
    QTest::addRow("closing bracket in a name") << u"https://h]/"_s << false;
    QTest::addRow("bad zone escape") << u"https://[fe80::1%25en%4]/"_s << false;
    QTest::addRow("zone on a bad address") << u"https://[fe80:::1%25eth0]/"_s << false;
    QTest::addRow("ftp") << u"ftp://h/"_s << false;
    QTest::addRow("one slash") << u"https:/h/"_s << false;
    QTest::addRow("long s is not s") << u"http\u017F://h/"_s << false;
  }
  void subscriptionUrl() {
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QCOMPARE(isValidSubscriptionUrl(url), valid);
  }

  // The address grammar, seen through a bracketed host.
  void ipv6Literal_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addRow("unspecified") << u"::"_s << true;
    QTest::addRow("loopback") << u"::1"_s << true;
    QTest::addRow("trailing compression") << u"fe80::"_s << true;
    QTest::addRow("eight groups") << u"2001:0db8:85a3:0000:0000:8A2E:0370:7334"_s << true;
    QTest::addRow("compression and ipv4 tail") << u"::ffff:192.168.0.1"_s << true;
    QTest::addRow("six groups and ipv4 tail") << u"1:2:3:4:5:6:1.2.3.4"_s << true;
    QTest::addRow("compression counts as a group") << u"1:2:3:4:5:6:7::"_s << true;
    QTest::addRow("zero in the tail") << u"::0.0.0.0"_s << true;
    QTest::addRow("seven groups") << u"1:2:3:4:5:6:7"_s << false;
    QTest::addRow("nine groups") << u"1:2:3:4:5:6:7:8:9"_s << false;
    QTest::addRow("eight groups and compression") << u"1:2:3:4:5:6:7:8::"_s << false;
    QTest::addRow("single leading colon") << u":1::2"_s << false;
    QTest::addRow("single trailing colon") << u"1::2:"_s << false;
    QTest::addRow("three colons") << u":::"_s << false;
    QTest::addRow("two compressions") << u"1::2::3"_s << false;
    QTest::addRow("five-digit group") << u"::12345"_s << false;
    QTest::addRow("leading zero in the tail") << u"::1.02.3.4"_s << false;
    QTest::addRow("tail above 255") << u"::1.2.3.256"_s << false;
    QTest::addRow("short tail") << u"::1.2.3"_s << false;
    QTest::addRow("hex before the tail") << u"::a1.2.3.4"_s << false;
    QTest::addRow("seven groups and ipv4 tail") << u"1:2:3:4:5:6:7:1.2.3.4"_s << false;
    QTest::addRow("compression, six groups and tail") << u"::1:2:3:4:5:6:1.2.3.4"_s << false;
    QTest::addRow("ipv4 alone") << u"1.2.3.4"_s << false;
    QTest::addRow("other character") << u"::g"_s << false;
    QTest::addRow("one character") << u":"_s << false;
  }
  void ipv6Literal() {
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidSubscriptionUrl(u"https://["_s + address + u"]/"_s), valid);
  }
};

DAVAD_TEST_MAIN(ImportClassify)
#include "tst_importclassify.moc"
