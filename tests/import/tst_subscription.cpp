#include "import/links.h"
#include "import/subscription.h"
#include "model/errors.h"
#include "testmain.h"

#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString yamlMessage =
    u"Формат Clash YAML не поддерживается — нужна подписка в base64, Xray JSON или sing-box JSON"_s;
const QString noLinksMessage = u"Не найдено ни одной поддерживаемой ссылки"_s;
const QString linkA = u"vless://11111111-2222-3333-4444-555555555555@a.example:443#A"_s;
const QString linkB = u"vless://11111111-2222-3333-4444-555555555555@b.example:8443?type=ws&path=%2F#B"_s;
const QString vlessC = u"vless://11111111-2222-3333-4444-555555555555@c.example:443?security=tls#C"_s;
const QString xrayConfig =
    uR"({"remarks": "X", "outbounds": [{"protocol": "vless", "settings": {"address": "x.example", "port": 1}}]})"_s;
const QString singboxConfig =
    uR"({"outbounds": [{"type": "trojan", "tag": "S", "server": "s.example", "server_port": 2}]})"_s;

QString b64(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

QString nested(int depth) {
  return QString(depth, u'[') + QString(depth, u']');
}

QString formatErrorOf(const QString& link) {
  try {
    parseLink(link, u"g"_s);
  } catch (const FormatError& error) {
    return error.message;
  }
  return u"(accepted)"_s;
}

QStringList namesOf(const ParsedBody& parsed) {
  QStringList names;
  for (const Profile& profile : parsed.profiles)
    names.append(profile.name);
  return names;
}

QStringList idsOf(const QList<Profile>& profiles) {
  QStringList ids;
  for (const Profile& profile : profiles)
    ids.append(profile.id);
  return ids;
}

}  // namespace

class SubscriptionBody : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void wholeBodyRefusals_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addRow("empty") << QString() << u"Пустой ответ"_s;
    QTest::addRow("blanks and line feeds") << u" \n\t\r\n "_s << u"Пустой ответ"_s;
    QTest::addRow("65 levels") << nested(65) << u"Слишком глубокая вложенность JSON (больше 64 уровней)"_s;
    QTest::addRow("65 levels of objects") << QString(64, u'[') + uR"({"a": 1})"_s + QString(64, u']')
                                          << u"Слишком глубокая вложенность JSON (больше 64 уровней)"_s;
    QTest::addRow("corrupt") << u"{"_s << u"Повреждённый JSON"_s;
    QTest::addRow("trailing garbage") << u"[] x"_s << u"Повреждённый JSON"_s;
    QTest::addRow("empty object") << u"{}"_s << u"Неизвестный формат JSON"_s;
    QTest::addRow("neither config") << uR"({"outbounds": [{"tag": "x"}]})"_s << u"Неизвестный формат JSON"_s;
    QTest::addRow("html") << u"<html>"_s << u"Сервер вернул HTML-страницу вместо подписки"_s;
    QTest::addRow("html after blanks")
        << u"\n  <!DOCTYPE html><p>trojan://x"_s << u"Сервер вернул HTML-страницу вместо подписки"_s;
    QTest::addRow("yaml") << u"port: 7890\nproxies:\n  - name: a\n    type: ss"_s << yamlMessage;
    QTest::addRow("yaml with trailing blanks") << u"proxies: \t\r\n  - {name: a}"_s << yamlMessage;
    QTest::addRow("yaml at the very end") << linkA + u"\nproxies:"_s << yamlMessage;
    QTest::addRow("yaml in base64") << b64(u"mixed-port: 7890\nproxies:\n  - name: a\n"_s) << yamlMessage;
    QTest::addRow("xray without proxy")
        << uR"({"outbounds": [{"protocol": "freedom"}, {"protocol": "blackhole"}]})"_s
        << u"В конфиге Xray нет прокси-сервера"_s;
    QTest::addRow("sing-box without proxy")
        << uR"({"outbounds":[{"type":"direct"}]})"_s << u"В конфиге sing-box нет прокси-серверов"_s;
    QTest::addRow("sing-box with only empty endpoints")
        << uR"({"endpoints": []})"_s << u"В конфиге sing-box нет прокси-серверов"_s;
    QTest::addRow("only unsupported lines") << u"http://example.com\nhello"_s << noLinksMessage;
    QTest::addRow("bare number is a line, not json") << u"42"_s << noLinksMessage;
  }
  void wholeBodyRefusals() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    QCOMPARE(parsed.errors, QStringList{message});
    QVERIFY(parsed.profiles.isEmpty());
  }

  void quietBodies_data() {
    QTest::addColumn<QString>("body");
    QTest::addRow("comments only") << u"# title\n\n// note\n   # indented"_s;
    QTest::addRow("empty array") << u"[]"_s;
    QTest::addRow("array of scalars") << u"[1, true, null, [], \"http://x\"]"_s;
    QTest::addRow("64 levels") << nested(64);
    QTest::addRow("depth counted outside strings")
        << u"[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"]"_s;
  }
  void quietBodies() {
    QFETCH(QString, body);
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    QCOMPARE(parsed.errors, QStringList());
    QVERIFY(parsed.profiles.isEmpty());
  }

  void lineLists_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("errors");
    const QString badPort = u"vless://11111111-2222-3333-4444-555555555555@d.example#D"_s;
    const QString noUuid = u"vless://@e.example:443#E"_s;
    QTest::addRow("good lines") << linkA + u"\r\n  "_s + linkB + u"\n"_s + vlessC
                                << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList();
    QTest::addRow("bad lines do not stop the rest")
        << badPort + u"\n"_s + linkA + u"\n"_s + noUuid + u"\n"_s + linkB << QStringList{u"A"_s, u"B"_s}
        << QStringList{formatErrorOf(badPort), formatErrorOf(noUuid)};
    QTest::addRow("unsupported line beside a good one")
        << u"http://example.com\n"_s + linkA << QStringList{u"A"_s} << QStringList();
    QTest::addRow("malformed supported link beats unsupported")
        << u"http://example.com\n"_s + badPort << QStringList() << QStringList{formatErrorOf(badPort)};
    QTest::addRow("comments and blanks skipped")
        << u"#"_s + linkB + u"\n//x\n\n"_s + linkA << QStringList{u"A"_s} << QStringList();
    QTest::addRow("yaml key indented")
        << u"a: 1\n  proxies:\n"_s + linkA << QStringList{u"A"_s} << QStringList();
    QTest::addRow("yaml key with a value")
        << u"proxies: []\n"_s + linkA << QStringList{u"A"_s} << QStringList();
    QTest::addRow("base64 of links") << b64(linkA + u"\n"_s + linkB + u"\n"_s) << QStringList{u"A"_s, u"B"_s}
                                     << QStringList();
    QTest::addRow("base64 url-safe and wrapped")
        << b64(vlessC + u"\n"_s + linkB).replace(u'+', u'-').replace(u'/', u'_').insert(8, u"\r\n"_s)
        << QStringList{u"C"_s, u"B"_s} << QStringList();
    QTest::addRow("no base64 once \"://\" is present")
        << b64(linkA) + u"\n# see https://example.com"_s << QStringList() << QStringList{noLinksMessage};
  }
  void lineLists() {
    QFETCH(QString, body);
    QFETCH(QStringList, names);
    QFETCH(QStringList, errors);
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    QCOMPARE(namesOf(parsed), names);
    QCOMPARE(parsed.errors, errors);
    for (const Profile& profile : parsed.profiles)
      QCOMPARE(profile.groupId, u"g"_s);
  }

  void jsonBodies_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("errors");
    const QString links = u"[\" "_s + linkA + u"\", 5, \"http://x\", \""_s + linkB + u"\"]"_s;
    QTest::addRow("array of links") << links << QStringList{u"A"_s, u"B"_s} << QStringList();
    QTest::addRow("array of links in base64") << b64(links) << QStringList{u"A"_s, u"B"_s} << QStringList();
    QTest::addRow("malformed link in array")
        << u"[\"vless://11111111-2222-3333-4444-555555555555@d.example#D\", \""_s + linkA + u"\"]"_s
        << QStringList{u"A"_s}
        << QStringList{formatErrorOf(u"vless://11111111-2222-3333-4444-555555555555@d.example#D"_s)};
    QTest::addRow("xray object") << xrayConfig << QStringList{u"X"_s} << QStringList();
    QTest::addRow("sing-box object") << singboxConfig << QStringList{u"S"_s} << QStringList();
    QTest::addRow("mixed array")
        << u"["_s + xrayConfig + u", \""_s + linkA + u"\", {}, "_s + singboxConfig +
               uR"(, {"outbounds": [{"type": "tor", "tag": "T"}, {"type": "vless", "tag": "V"}]}])"_s
        << QStringList{u"X"_s, u"A"_s, u"S"_s, u"V"_s}
        << QStringList{u"Неизвестный формат JSON"_s,
                       u"sing-box: тип outbound «tor» не поддерживается («T»)"_s};
    QTest::addRow("both config forms count as xray")
        << uR"({"remarks": "Both", "outbounds": [{"protocol": "vless", "type": "vless", "tag": "sb"}]})"_s
        << QStringList{u"Both"_s} << QStringList();
    // Items the configuration filter would refuse on every connect are refused here,
    // with its message, and the rest of the body is kept.
    const QString vless = u"vless://11111111-2222-3333-4444-555555555555@x.example:443?security=tls"_s;
    QTest::addRow("link server with a control character")
        << u"[\"vmess://%1\", \""_s.arg(
               u"eyJwcyI6ICJWQyIsICJhZGQiOiAiaFx1MDAwMS5leGFtcGxlIiwgInBvcnQiOiA0NDMsICJpZCI6ICJ1In0="_s) +
               linkA + u"\"]"_s
        << QStringList{u"A"_s} << QStringList{u"Недопустимый адрес сервера"_s};
    QTest::addRow("xhttp extra with a non-ASCII key")
        << u"[\""_s + vless + u"&type=xhttp&extra=%7B%22x%C3%A9%22%3A1%7D\", \""_s + linkA + u"\"]"_s
        << QStringList{u"A"_s} << QStringList{u"Недопустимое имя поля в конфигурации"_s};
    QTest::addRow("xhttp extra with keys alike ignoring case")
        << u"[\""_s + vless + u"&type=xhttp&extra=%7B%22a%22%3A%7B%22Max%22%3A1%2C%22max%22%3A2%7D%7D\"]"_s
        << QStringList() << QStringList{u"Повторяющееся поле «max» в конфигурации"_s};
    QTest::addRow("xray protocol outside ASCII")
        << uR"([{"remarks": "P", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "p.example", "port": 1}]}},)"
           uR"({"protocol": "blackոle"}]}])"_s
        << QStringList() << QStringList{u"Недопустимый протокол в конфигурации"_s};
    QTest::addRow("xray outbound without protocol")
        << uR"([{"remarks": "P", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "p.example", "port": 1}]}},)"
           uR"({"tag": "block", " protocol": "blackhole"}]},)"
           uR"({"remarks": "OK", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "h.example", "port": 1}]}}]}])"_s
        << QStringList{u"OK"_s} << QStringList{u"Недопустимый протокол в конфигурации"_s};
    QTest::addRow("xray server with NUL")
        << uR"([{"remarks": "N", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "h\u0000.example", "port": 1}]}}]},
               {"remarks": "OK", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "h.example", "port": 1}]}}]}])"_s
        << QStringList{u"OK"_s} << QStringList{u"Недопустимый адрес исходящего Xray"_s};
    QTest::addRow("xray configuration with keys alike ignoring case")
        << uR"([{"remarks": "D", "log": {"Level": 1, "level": 2}, "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "h.example", "port": 1}]}}]},
               {"remarks": "OK", "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "h.example", "port": 1}]}}]}])"_s
        << QStringList{u"OK"_s} << QStringList{u"Повторяющееся поле «level» в конфигурации"_s};
    QTest::addRow("sing-box items the filter refuses")
        << uR"({"outbounds": [
               {"type": "vless", "tag": "P", "server": "h.example", "server_port": 1, "plugin": "obfs-local"},
               {"type": "vless", "tag": "K", "server": "h.example", "server_port": 1, "tls": {"sérver": "x"}},
               {"type": "vless", "tag": "C", "server": "h.example", "server_port": 1, "Server_Port": 2},
               {"type": "vless", "tag": "N", "server": "h\u0000.example", "server_port": 1},
               {"type": "vless", "tag": "OK", "server": "h.example", "server_port": 1}],
             "endpoints": [{"type": "wireguard", "tag": "W", "peers": [{"address": "w\u0007.example", "port": 1}]}]})"_s
        << QStringList{u"OK"_s}
        << QStringList{u"Недопустимый плагин Shadowsocks: obfs-local («P»)"_s,
                       u"Недопустимое имя поля в конфигурации («K»)"_s,
                       u"Повторяющееся поле «server_port» в конфигурации («C»)"_s,
                       u"Недопустимый адрес сервера («N»)"_s, u"Недопустимый адрес сервера («W»)"_s};
  }
  void jsonBodies() {
    QFETCH(QString, body);
    QFETCH(QStringList, names);
    QFETCH(QStringList, errors);
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s);
    QCOMPARE(namesOf(parsed), names);
    QCOMPARE(parsed.errors, errors);
  }

  void xrayIndexInArray() {
    const ParsedBody parsed =
        parseSubscriptionBody(u"[1, {\"outbounds\": [{\"protocol\": \"vless\"}]}]"_s, u"g"_s);
    QCOMPARE(namesOf(parsed), QStringList{u"Xray #2"_s});
  }

  void idsUniqueInBody() {
    const ParsedBody parsed =
        parseSubscriptionBody(linkA + u"\n"_s + linkA + u"\n"_s + linkA + u"#again"_s, u"g"_s);
    const QString id = parseLink(linkA, u"g"_s)->id;
    QCOMPARE(idsOf(parsed.profiles), (QStringList{id, id + u"-1"_s, id + u"-2"_s}));
  }

  // Past the limit lines are only counted, most by the scheme of the line
  // before alone; every body counts as reading it line by line does.
  void countedPastTheLimit_data() {
    QTest::addColumn<QString>("rest");
    QTest::addColumn<qsizetype>("unread");
    const auto lines = [](const QStringList& pattern, int times, const QString& lineBreak = u"\n"_s) {
      QStringList all;
      for (int i = 0; i < times; ++i)
        all += pattern;
      return all.join(lineBreak);
    };
    const QStringList six{u"vless://a"_s, u"vmess://b"_s,     u"trojan://c"_s,
                          u"ss://d"_s,    u"hysteria2://e"_s, u"tuic://f"_s};
    const QString trojans = lines({u"trojan://x"_s}, 1200);
    QTest::addRow("one scheme") << trojans << qsizetype(1200);
    QTest::addRow("final line feed") << trojans + u"\n"_s << qsizetype(1200);
    QTest::addRow("six schemes in turn") << lines(six, 250) << qsizetype(1500);
    QTest::addRow("CRLF") << lines(six, 250, u"\r\n"_s) << qsizetype(1500);
    QTest::addRow("a lone CR late") << trojans + u"\ntrojan://y\rtrojan://z"_s << qsizetype(1202);
    QTest::addRow("blank lines and comments late")
        << trojans + u"\n\n# c\n// c\n \ntrojan://y"_s << qsizetype(1201);
    QTest::addRow("unsupported scheme") << lines({u"foo://x"_s, u"trojan://x"_s}, 700) << qsizetype(700);
    QTest::addRow("a scheme first met late")
        << trojans + u"\n"_s + lines({u"vless://x"_s}, 300) << qsizetype(1500);
    QTest::addRow("scheme spelled in capitals")
        << lines({u"trojan://x"_s, u"TROJAN://x"_s}, 700) << qsizetype(1400);
    QTest::addRow("leading blanks late") << trojans + u"\n  trojan://y"_s << qsizetype(1201);
  }
  void countedPastTheLimit() {
    QFETCH(QString, rest);
    QFETCH(qsizetype, unread);
    const QString body = linkA + u"\n"_s + rest;
    const ParsedBody parsed = parseSubscriptionBody(body, u"g"_s, BodyLimit{1, {}});
    QCOMPARE(namesOf(parsed), QStringList{u"A"_s});
    QCOMPARE(parsed.unread, unread);
    // A caller that judges every link has them read one by one.
    const BodyLimit judged{1, [](const QString&) { return true; }};
    QCOMPARE(parseSubscriptionBody(body, u"g"_s, judged).unread, unread);
  }

  // Servers of one body with equal TLS settings hold one copy of them.
  void equalTlsShared() {
    const QString tls = u"trojan://pw@a.example:443?security=tls&sni=a.example&alpn=h2"_s;
    const ParsedBody parsed = parseSubscriptionBody(tls + u"#one\n"_s + tls + u"#two"_s, u"g"_s);
    QCOMPARE(parsed.profiles.size(), 2);
    QVERIFY(parsed.profiles.at(0).tls);
    QCOMPARE(&*std::as_const(parsed.profiles.at(1).tls), &*std::as_const(parsed.profiles.at(0).tls));
  }

  void dedupe_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("deduped");
    QTest::addRow("later holders keep their own")
        << QStringList{u"a"_s, u"a"_s, u"a-1"_s, u"a"_s} << QStringList{u"a"_s, u"a-2"_s, u"a-1"_s, u"a-3"_s};
    QTest::addRow("three alike") << QStringList{u"b"_s, u"b"_s, u"b"_s}
                                 << QStringList{u"b"_s, u"b-1"_s, u"b-2"_s};
    QTest::addRow("renamed id taken later") << QStringList{u"c"_s, u"c"_s, u"c-1"_s, u"c-1"_s}
                                            << QStringList{u"c"_s, u"c-2"_s, u"c-1"_s, u"c-1-1"_s};
    QTest::addRow("unique") << QStringList{u"x"_s, u"y"_s, u"x-1"_s} << QStringList{u"x"_s, u"y"_s, u"x-1"_s};
    QTest::addRow("empty ids") << QStringList{QString(), QString()} << QStringList{QString(), u"-1"_s};
  }
  void dedupe() {
    QFETCH(QStringList, ids);
    QFETCH(QStringList, deduped);
    QList<Profile> profiles;
    for (qsizetype i = 0; i < ids.size(); ++i) {
      Profile profile;
      profile.id = ids.at(i);
      profile.name = QString::number(i);
      profiles.append(profile);
    }
    dedupeProfileIds(profiles);
    QCOMPARE(idsOf(profiles), deduped);
    for (qsizetype i = 0; i < profiles.size(); ++i)
      QCOMPARE(profiles.at(i).name, QString::number(i));
  }
};

DAVAD_TEST_MAIN(SubscriptionBody)
#include "tst_subscription.moc"
