#include "import/subscriptionheaders.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

using Headers = QMap<QString, QString>;
using OptInt64 = std::optional<qint64>;
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptInt64)
Q_DECLARE_METATYPE(OptText)

namespace {

QString b64(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

// UTF-8 bytes as a server sends them, read back one character per byte.
QString asLatin1(const QString& text) {
  return QString::fromLatin1(text.toUtf8());
}

DeviceInfo windowsDevice() {
  return {u"0123456789abcdef0123456789abcdef"_s, u"Windows"_s, u"10.0.22631"_s, u"ThinkPad X1"_s, u"0.5.8"_s};
}

using HeaderList = QList<std::pair<QString, QString>>;

}  // namespace

class SubscriptionHeaders : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void userInfo_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<OptInt64>("upload");
    QTest::addColumn<OptInt64>("download");
    QTest::addColumn<OptInt64>("total");
    QTest::addColumn<OptInt64>("expire");
    const OptInt64 none;
    QTest::addRow("all four") << u"upload=1; download=2; total=3; expire=1700000000"_s << OptInt64(1)
                              << OptInt64(2) << OptInt64(3) << OptInt64(1700000000);
    QTest::addRow("capitals and blanks")
        << u" UPLOAD = 5 ;Download= 6"_s << OptInt64(5) << OptInt64(6) << none << none;
    QTest::addRow("negative") << u"total=-1"_s << none << none << none << none;
    QTest::addRow("2^53") << u"total=9007199254740992"_s << none << none << none << none;
    QTest::addRow("2^53 - 1") << u"total=9007199254740991"_s << none << none << OptInt64(9007199254740991)
                              << none;
    QTest::addRow("not a number") << u"total=abc"_s << none << none << none << none;
    QTest::addRow("exponent") << u"total=1.5e3"_s << none << none << OptInt64(1500) << none;
    QTest::addRow("fraction cut") << u"download=2.9"_s << none << OptInt64(2) << none << none;
    QTest::addRow("huge double") << u"total=1e300"_s << none << none << none << none;
    QTest::addRow("negative double") << u"total=-0.5"_s << none << none << none << none;
    QTest::addRow("not finite") << u"total=Infinity; upload=NaN"_s << none << none << none << none;
    QTest::addRow("hexadecimal") << u"total=0x10"_s << none << none << OptInt64(16) << none;
    QTest::addRow("later wins") << u"total=1; total=2"_s << none << none << OptInt64(2) << none;
    QTest::addRow("later unreadable is ignored")
        << u"total=1; total=x"_s << none << none << OptInt64(1) << none;
    QTest::addRow("junk parts") << u";;upload;foo=1;=2;upload=7;"_s << OptInt64(7) << none << none << none;
    QTest::addRow("key inside a word") << u"uploaded=1"_s << none << none << none << none;
  }
  void userInfo() {
    QFETCH(QString, value);
    const SubscriptionMeta meta = parseSubscriptionHeaders({{u"subscription-userinfo"_s, value}});
    QTEST(meta.upload, "upload");
    QTEST(meta.download, "download");
    QTEST(meta.total, "total");
    QTEST(meta.expire, "expire");
  }

  void title_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<OptText>("title");
    const QString name = u"Мой VPN"_s;
    QTest::addRow("plain") << Headers{{u"profile-title"_s, u"  Home  "_s}} << OptText(u"Home"_s);
    QTest::addRow("base64") << Headers{{u"profile-title"_s, u"base64:"_s + b64(name)}} << OptText(name);
    QTest::addRow("base64 prefix in capitals")
        << Headers{{u"profile-title"_s, u"BASE64:"_s + b64(name)}} << OptText(name);
    QTest::addRow("base64 that does not decode")
        << Headers{{u"profile-title"_s, u"base64:!!"_s}} << OptText(u"base64:!!"_s);
    QTest::addRow("utf-8 read as latin-1") << Headers{{u"profile-title"_s, asLatin1(name)}} << OptText(name);
    QTest::addRow("percent escapes") << Headers{{u"profile-title"_s, u"%D0%9C%D0%BE%D0%B9%20VPN"_s}}
                                     << OptText(name);
    QTest::addRow("line feed removed") << Headers{{u"profile-title"_s, u"a%0Ab"_s}} << OptText(u"ab"_s);
    QTest::addRow("cleans to empty, no fallback")
        << Headers{{u"profile-title"_s, u"\u202E\u200F"_s}, {u"content-disposition"_s, u"filename=x.txt"_s}}
        << OptText();
    QTest::addRow("blank title falls back")
        << Headers{{u"profile-title"_s, u"   "_s}, {u"content-disposition"_s, u"filename=x.txt"_s}}
        << OptText(u"x.txt"_s);
    QTest::addRow("extended file name")
        << Headers{{u"content-disposition"_s, u"attachment; filename*=UTF-8''%D0%9C%D0%BE%D0%B9.txt"_s}}
        << OptText(u"Мой.txt"_s);
    QTest::addRow("extended without utf-8 keeps charset")
        << Headers{{u"content-disposition"_s, u"attachment; filename*=iso-8859-1'en'%41bc"_s}}
        << OptText(u"iso-8859-1'en'Abc"_s);
    QTest::addRow("extended with empty utf-8 name")
        << Headers{{u"content-disposition"_s, u"attachment; filename*=utf-8'';x"_s}} << OptText(u"utf-8''"_s);
    QTest::addRow("quoted") << Headers{{u"content-disposition"_s, u"attachment; filename=\"sub name.txt\""_s}}
                            << OptText(u"sub name.txt"_s);
    QTest::addRow("unquoted") << Headers{{u"content-disposition"_s,
                                          u"attachment; filename=sub.txt; size=3"_s}}
                              << OptText(u"sub.txt"_s);
    QTest::addRow("name in capitals")
        << Headers{{u"content-disposition"_s, u"attachment; FILENAME=sub.txt"_s}} << OptText(u"sub.txt"_s);
    QTest::addRow("plain name not decoded")
        << Headers{{u"content-disposition"_s, u"filename=a%20b"_s}} << OptText(u"a%20b"_s);
    QTest::addRow("extended form wins")
        << Headers{{u"content-disposition"_s,
                    u"attachment; filename=\"plain.txt\"; filename*=utf-8''fancy.txt"_s}}
        << OptText(u"fancy.txt"_s);
    QTest::addRow("empty forms passed over")
        << Headers{{u"content-disposition"_s, u"filename*=; filename=\"\"; filename=\";x; filename=late"_s}}
        << OptText(u"late"_s);
    QTest::addRow("no file name") << Headers{{u"content-disposition"_s, u"attachment"_s}} << OptText();
    QTest::addRow("nothing") << Headers{} << OptText();
    QTest::addRow("long title cut to 80")
        << Headers{{u"profile-title"_s, QString(81, u't')}} << OptText(QString(80, u't'));
    QTest::addRow("cut never splits a pair")
        << Headers{{u"profile-title"_s, QString(79, u't') + u"😀"_s}} << OptText(QString(79, u't'));
    QTest::addRow("long file name cut to 80")
        << Headers{{u"content-disposition"_s, u"filename="_s + QString(81, u'f')}}
        << OptText(QString(80, u'f'));
  }
  void title() {
    QFETCH(Headers, headers);
    QTEST(parseSubscriptionHeaders(headers).title, "title");
  }

  void updateInterval_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<OptInt64>("hours");
    QTest::addRow("decimal") << u" 24 "_s << OptInt64(24);
    QTest::addRow("hexadecimal") << u"0x18"_s << OptInt64(24);
    QTest::addRow("zero") << u"0"_s << OptInt64();
    QTest::addRow("negative") << u"-5"_s << OptInt64();
    QTest::addRow("fraction") << u"1.5"_s << OptInt64();
    QTest::addRow("word") << u"daily"_s << OptInt64();
  }
  void updateInterval() {
    QFETCH(QString, value);
    QTEST(parseSubscriptionHeaders({{u"profile-update-interval"_s, value}}).updateInterval, "hours");
  }

  void links_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<OptText>("link");
    QTest::addRow("https, trimmed") << u"  https://t.me/help "_s << OptText(u"https://t.me/help"_s);
    QTest::addRow("http") << u"http://example.com"_s << OptText(u"http://example.com"_s);
    QTest::addRow("telegram") << u"tg://resolve?domain=help"_s << OptText(u"tg://resolve?domain=help"_s);
    QTest::addRow("telegram in capitals") << u"TG://x"_s << OptText();
    QTest::addRow("https in capitals") << u"HTTPS://example.com"_s << OptText();
    QTest::addRow("javascript") << u"javascript:x"_s << OptText();
    QTest::addRow("blank") << u"  "_s << OptText();
  }
  void links() {
    QFETCH(QString, value);
    const SubscriptionMeta meta =
        parseSubscriptionHeaders({{u"support-url"_s, value}, {u"profile-web-page-url"_s, value}});
    QTEST(meta.supportUrl, "link");
    QTEST(meta.webPageUrl, "link");
  }

  void announce_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<OptText>("announce");
    QTest::addRow("base64 keeps line feeds")
        << u"base64:"_s + b64(u"Строка 1\nСтрока 2"_s) << OptText(u"Строка 1\nСтрока 2"_s);
    QTest::addRow("percent line feed") << u"a%0Ab"_s << OptText(u"a\nb"_s);
    QTest::addRow("controls removed") << u"a\u0007b\u202E"_s << OptText(u"ab"_s);
    QTest::addRow("cleans to empty") << u"\u200F"_s << OptText();
    QTest::addRow("long text cut to 1000") << QString(1001, u'a') << OptText(QString(1000, u'a'));
    QTest::addRow("cut never splits a pair") << (QString(999, u'a') + u"😀"_s) << OptText(QString(999, u'a'));
  }
  void announce() {
    QFETCH(QString, value);
    QTEST(parseSubscriptionHeaders({{u"announce"_s, value}}).announce, "announce");
  }

  void hwidLimited_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<bool>("limited");
    QTest::addRow("neither") << Headers{} << false;
    QTest::addRow("reached") << Headers{{u"x-hwid-max-devices-reached"_s, u" true "_s}} << true;
    QTest::addRow("reached false, limit truthy")
        << Headers{{u"x-hwid-max-devices-reached"_s, u"false"_s}, {u"x-hwid-limit"_s, u"1"_s}} << true;
    QTest::addRow("limit yes") << Headers{{u"x-hwid-limit"_s, u"yes"_s}} << true;
    QTest::addRow("limit zero") << Headers{{u"x-hwid-limit"_s, u"0"_s}} << false;
    QTest::addRow("capitals are not truthy")
        << Headers{{u"x-hwid-max-devices-reached"_s, u"TRUE"_s}} << false;
  }
  void hwidLimited() {
    QFETCH(Headers, headers);
    QTEST(parseSubscriptionHeaders(headers).hwidLimited, "limited");
  }

  void decodeHeaderText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("base64 result is not cleaned") << u"base64:"_s + b64(u" a\u0007 "_s) << u" a\u0007 "_s;
    QTest::addRow("bare prefix") << u"base64:"_s << u"base64:"_s;
    QTest::addRow("latin-1 that is not utf-8") << u"caf\u00E9"_s << u"caf\u00E9"_s;
    QTest::addRow("beyond latin-1 is not repaired") << asLatin1(u"é"_s) + u"€"_s << asLatin1(u"é"_s) + u"€"_s;
    QTest::addRow("bad percent kept") << u"100%"_s << u"100%"_s;
    QTest::addRow("percent then repair") << u"%C3%A9"_s << u"é"_s;
  }
  void decodeHeaderText() {
    QFETCH(QString, value);
    QTEST(davad::decodeHeaderText(value), "text");
  }

  void requestHeadersWithDevice() {
    const HeaderList expected{{u"User-Agent"_s, u"VodevUVO/0.5.8 (Windows)"_s},
                              {u"Accept"_s, u"*/*"_s},
                              {u"x-hwid"_s, u"0123456789abcdef0123456789abcdef"_s},
                              {u"x-device-os"_s, u"Windows"_s},
                              {u"x-ver-os"_s, u"10.0.22631"_s},
                              {u"x-device-model"_s, u"ThinkPad X1"_s}};
    QCOMPARE(subscriptionRequestHeaders(windowsDevice(), AppSettings()), expected);
  }

  void requestHeadersWithoutDevice() {
    const HeaderList expected{{u"User-Agent"_s, u"VodevUVO/0.5.8 (Windows)"_s}, {u"Accept"_s, u"*/*"_s}};
    AppSettings denied;
    denied.hwidEnabled = false;
    QCOMPARE(subscriptionRequestHeaders(windowsDevice(), denied), expected);
    DeviceInfo anonymous = windowsDevice();
    anonymous.hwid.clear();
    QCOMPARE(subscriptionRequestHeaders(anonymous, AppSettings()), expected);
  }

  void requestHeadersUserAgent() {
    AppSettings settings;
    settings.hwidEnabled = false;
    settings.subUserAgent = u"  clash-verge/1.0 "_s;
    QCOMPARE(subscriptionRequestHeaders(windowsDevice(), settings).first().second, u"clash-verge/1.0"_s);
    settings.subUserAgent = u" \t "_s;
    QCOMPARE(subscriptionRequestHeaders(windowsDevice(), settings).first().second,
             u"VodevUVO/0.5.8 (Windows)"_s);
  }

  void requestHeadersReduceDeviceTexts() {
    DeviceInfo device = windowsDevice();
    device.osVersion = u" 10.0\u00A0Pro\u2122 "_s;
    device.model = u"Ноутбук"_s;
    const HeaderList headers = subscriptionRequestHeaders(device, AppSettings());
    QCOMPARE(headers.at(4), std::pair(u"x-ver-os"_s, u"10.0Pro"_s));
    QCOMPARE(headers.at(5), std::pair(u"x-device-model"_s, QString()));

    device.osVersion.clear();
    device.model.clear();
    QCOMPARE(subscriptionRequestHeaders(device, AppSettings()).size(), 4);
  }
};

DAVAD_TEST_MAIN(SubscriptionHeaders)
#include "tst_subscriptionheaders.moc"
