#include "import/links_p.h"
#include "model/util_text.h"
#include "testmain.h"

#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// The record as compact JSON, "-" for no record, or "!" and the error message.
template <typename Read>
QString outcome(Read read) {
  try {
    const auto record = read();
    return record ? QString::fromUtf8(QJsonDocument(record->toJson()).toJson(QJsonDocument::Compact))
                  : u"-"_s;
  } catch (const FormatError& e) {
    return QLatin1Char('!') + e.message;
  }
}

ShareUri uriWithQuery(const QString& query) {
  return parseShareUri(u"x://h:1?"_s + query);
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class LinkParamsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tls_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("defaultSecurity");
    QTest::addColumn<QString>("expected");
    QTest::addRow("no security, default none") << u"sni=a"_s << u"none"_s << u"-"_s;
    QTest::addRow("no security, default tls") << QString() << u"tls"_s << u"{}"_s;
    QTest::addRow("none beats default tls") << u"security=none"_s << u"tls"_s << u"-"_s;
    QTest::addRow("unknown security means none") << u"security=foo&sni=a"_s << u"tls"_s << u"-"_s;
    QTest::addRow("security upper case") << u"security=TLS"_s << u"none"_s << u"{}"_s;
    QTest::addRow("xtls is tls, reality keys ignored")
        << u"security=xtls&pbk=k&sid=1"_s << u"none"_s << u"{}"_s;
    QTest::addRow("empty sni falls to peer")
        << u"security=tls&sni=&peer=p&serverName=s"_s << u"none"_s << uR"({"sni":"p"})"_s;
    QTest::addRow("servername last") << u"security=tls&servername=s"_s << u"none"_s << uR"({"sni":"s"})"_s;
    QTest::addRow("alpn split and trimmed")
        << u"security=tls&alpn=h2,%20http/1.1,,"_s << u"none"_s << uR"({"alpn":["h2","http/1.1"]})"_s;
    QTest::addRow("alpn of commas only") << u"security=tls&alpn=,%20,"_s << u"none"_s << u"{}"_s;
    QTest::addRow("fingerprint alias")
        << u"security=tls&fingerprint=firefox"_s << u"none"_s << uR"({"fp":"firefox"})"_s;
    QTest::addRow("allowInsecure 0 wins over insecure 1")
        << u"security=tls&allowInsecure=0&insecure=1"_s << u"none"_s << u"{}"_s;
    QTest::addRow("insecure TRUE is not true") << u"security=tls&insecure=TRUE"_s << u"none"_s << u"{}"_s;
    QTest::addRow("skip-cert-verify yes")
        << u"security=tls&skip-cert-verify=yes"_s << u"none"_s << uR"({"insecure":true})"_s;
    QTest::addRow("pin alias") << u"security=tls&pcs=abc"_s << u"none"_s << uR"({"pin":"abc"})"_s;
    QTest::addRow("reality minimal") << u"security=reality&pbk=K"_s << u"none"_s
                                     << uR"({"fp":"chrome","pbk":"K","sid":""})"_s;
    QTest::addRow("reality aliases") << u"security=REALITY&publicKey=K&shortId=ab&spx=%2F&fp=safari"_s
                                     << u"none"_s << uR"({"fp":"safari","pbk":"K","sid":"ab","spx":"/"})"_s;
    QTest::addRow("reality without key")
        << u"security=reality&sid=1&pbk="_s << u"none"_s << u"!Reality без публичного ключа (pbk)"_s;
  }
  void tls() {
    QFETCH(QString, query);
    QFETCH(QString, defaultSecurity);
    QFETCH(QString, expected);
    const ShareUri uri = uriWithQuery(query);
    QCOMPARE(outcome([&] { return links::parseTls(uri, defaultSecurity); }), expected);
  }

  void transport_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::addRow("plain tcp") << u"host=h&path=/p"_s << u"-"_s;
    QTest::addRow("raw without header") << u"type=raw&headerType=none"_s << u"-"_s;
    QTest::addRow("tcp with http header")
        << u"type=tcp&headerType=http&host=h&path=/p"_s
        << uR"({"headerType":"http","host":"h","path":"/p","type":"tcp"})"_s;
    QTest::addRow("tcp header HTTP is not http") << u"type=tcp&headerType=HTTP"_s << u"-"_s;
    QTest::addRow("websocket mixed case") << u"type=WebSocket&host=h&path=%2Fws%3Fed%3D2048&mode=x"_s
                                          << uR"({"host":"h","path":"/ws?ed=2048","type":"ws"})"_s;
    QTest::addRow("h2 is http") << u"type=h2&path=/"_s << uR"({"path":"/","type":"http"})"_s;
    QTest::addRow("httpupgrade") << u"type=httpupgrade&host=h"_s << uR"({"host":"h","type":"httpupgrade"})"_s;
    QTest::addRow("net gun is grpc, path as service")
        << u"net=gun&path=svc&host=h&authority=a&mode=multi"_s
        << uR"({"authority":"a","mode":"multi","serviceName":"svc","type":"grpc"})"_s;
    QTest::addRow("type wins over net") << u"type=ws&net=grpc"_s << uR"({"type":"ws"})"_s;
    QTest::addRow("kcp") << u"type=mkcp&headerType=wechat-video&seed=s&host=h"_s
                         << uR"({"headerType":"wechat-video","seed":"s","type":"kcp"})"_s;
    QTest::addRow("quic") << u"type=quic&headerType=srtp&path=p"_s
                          << uR"({"headerType":"srtp","type":"quic"})"_s;
    QTest::addRow("splithttp with extra object")
        << u"type=splithttp&path=/x&mode=auto&extra=%7B%22a%22%3A%5B1%5D%7D"_s
        << uR"({"extra":{"a":[1]},"mode":"auto","path":"/x","type":"xhttp"})"_s;
    QTest::addRow("extra number") << u"type=xhttp&extra=42"_s << uR"({"extra":42,"type":"xhttp"})"_s;
    QTest::addRow("extra array") << u"type=xhttp&extra=%5B%5D"_s << uR"({"extra":[],"type":"xhttp"})"_s;
    QTest::addRow("extra brackets in strings do not count")
        << u"type=xhttp&extra="_s + QString(u"%22"_s + u"["_s.repeated(70) + u"%22"_s)
        << u"{\"extra\":\""_s + u"["_s.repeated(70) + u"\",\"type\":\"xhttp\"}"_s;
    QTest::addRow("extra not json") << u"type=xhttp&extra=%7B"_s << u"!XHTTP: параметр extra — не JSON"_s;
    QTest::addRow("extra 64 deep") << u"type=xhttp&extra="_s + u"["_s.repeated(64) + u"]"_s.repeated(64)
                                   << u"{\"extra\":"_s + u"["_s.repeated(64) + u"]"_s.repeated(64) +
                                          u",\"type\":\"xhttp\"}"_s;
    QTest::addRow("extra 65 deep") << u"type=xhttp&extra="_s + u"["_s.repeated(65) + u"]"_s.repeated(65)
                                   << u"!XHTTP: в параметре extra "_s + jsonTooDeepMessage;
    QTest::addRow("extra 65 deep and broken") << u"type=xhttp&extra="_s + u"{"_s.repeated(65)
                                              << u"!XHTTP: в параметре extra "_s + jsonTooDeepMessage;
    QTest::addRow("unknown type keeps its case")
        << u"type=Foo&extra=%7B"_s << u"!неподдерживаемый транспорт «Foo»"_s;
  }
  void transport() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const ShareUri uri = uriWithQuery(query);
    QCOMPARE(outcome([&] { return links::parseTransport(uri); }), expected);
  }

  void normTransport_data() {
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("expected");
    QTest::addRow("absent") << std::optional<QString>() << u"tcp"_s;
    QTest::addRow("empty") << std::optional<QString>(QString()) << u"tcp"_s;
    QTest::addRow("GUN") << std::optional<QString>(u"GUN"_s) << u"grpc"_s;
    QTest::addRow("Kcp") << std::optional<QString>(u"mKCP"_s) << u"kcp"_s;
  }
  void normTransport() {
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, expected);
    QCOMPARE(links::normTransport(name), expected);
  }
};

DAVAD_TEST_MAIN(LinkParamsTest)
#include "tst_linkparams.moc"
