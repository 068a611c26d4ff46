#include "gen/errors.h"
#include "gen/singbox_blocks_p.h"
#include "profilejson.h"
#include "testmain.h"

using namespace davad;
using namespace davad::gen::detail;
using namespace Qt::StringLiterals;

namespace {

// The block as compact JSON, or "none".
QByteArray text(const std::optional<QJsonObject>& block) {
  return block ? QJsonDocument(*block).toJson(QJsonDocument::Compact) : "none"_ba;
}

}  // namespace

class SingboxBlocks : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tls_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("quic");
    QTest::addColumn<QByteArray>("block");
    QTest::addRow("no record") << "{}"_ba << false << "none"_ba;
    QTest::addRow("empty record") << R"({"tls":{}})"_ba << false << R"({"enabled":true})"_ba;
    QTest::addRow("empty record, quic") << R"({"tls":{}})"_ba << true << R"({"enabled":true})"_ba;
    QTest::addRow("all plain keys")
        << R"({"tls":{"sni":"a.example","insecure":true,"disableSni":true,"alpn":["h2","http/1.1"]}})"_ba
        << false
        << R"({"alpn":["h2","http/1.1"],"disable_sni":true,"enabled":true,"insecure":true,"server_name":"a.example"})"_ba;
    QTest::addRow("empty sni and alpn")
        << R"({"tls":{"sni":"","alpn":[]}})"_ba << false << R"({"enabled":true})"_ba;
    QTest::addRow("fingerprint only")
        << R"({"tls":{"fp":"firefox"}})"_ba << false
        << R"({"enabled":true,"utls":{"enabled":true,"fingerprint":"firefox"}})"_ba;
    QTest::addRow("empty fingerprint") << R"({"tls":{"fp":""}})"_ba << false << R"({"enabled":true})"_ba;
    QTest::addRow("reality without fingerprint or sid")
        << R"({"tls":{"pbk":"KEY"}})"_ba << false
        << R"({"enabled":true,"reality":{"enabled":true,"public_key":"KEY","short_id":""},"utls":{"enabled":true,"fingerprint":"chrome"}})"_ba;
    QTest::addRow("reality with sid, spx")
        << R"({"tls":{"pbk":"KEY","sid":"0a","spx":"/x","fp":"Safari"}})"_ba << false
        << R"({"enabled":true,"reality":{"enabled":true,"public_key":"KEY","short_id":"0a"},"utls":{"enabled":true,"fingerprint":"safari"}})"_ba;
    QTest::addRow("quic drops utls and reality") << R"({"tls":{"pbk":"KEY","fp":"firefox","sni":"s"}})"_ba
                                                 << true << R"({"enabled":true,"server_name":"s"})"_ba;
    QTest::addRow("pin with chain check")
        << R"({"tls":{"pin":"ab"}})"_ba << false << R"({"enabled":true})"_ba;
  }
  void tls() {
    QFETCH(QByteArray, profile);
    QFETCH(bool, quic);
    QFETCH(QByteArray, block);
    const Profile parsed = test::profileFrom(profile);
    QCOMPARE(text(tlsBlock(parsed, quic)), block);
    QCOMPARE(text(tlsOrEnabled(parsed, quic)), block == "none" ? R"({"enabled":true})"_ba : block);
  }

  // sing-box would drop the pin and, with the chain check off, accept any certificate.
  void pinnedWithoutChainCheck() {
    const Profile profile = test::profileFrom(R"({"tls":{"insecure":true,"pin":"ab"}})"_ba);
    for (bool quic : {false, true}) {
      try {
        tlsOrEnabled(profile, quic);
        QFAIL("a pinned certificate was dropped");
      } catch (const UnsupportedProfile& error) {
        QCOMPARE(error.message, u"Закреплённый сертификат (pin) не поддерживается ядром sing-box"_s);
      }
    }
  }

  void transport_data() {
    QTest::addColumn<QByteArray>("transport");
    QTest::addColumn<QByteArray>("block");
    QTest::addRow("tcp") << R"({"type":"tcp"})"_ba
                         << "none"_ba;
    QTest::addRow("tcp header none") << R"({"type":"tcp","headerType":"none"})"_ba
                                     << "none"_ba;
    QTest::addRow("tcp header HTTP") << R"({"type":"tcp","headerType":"HTTP"})"_ba
                                     << "none"_ba;
    QTest::addRow("tcp http header")
        << R"({"type":"tcp","headerType":"http","host":"h1, h2","path":"/x,/y"})"_ba
        << R"({"host":["h1","h2"],"path":"/x","type":"http"})"_ba;
    QTest::addRow("tcp http header, no path") << R"({"type":"tcp","headerType":"http"})"_ba
                                              << R"({"path":"/","type":"http"})"_ba;
    QTest::addRow("tcp http header, empty path") << R"({"type":"tcp","headerType":"http","path":""})"_ba
                                                 << R"({"path":"","type":"http"})"_ba;
    QTest::addRow("ws no path") << R"({"type":"ws"})"_ba
                                << R"({"path":"/","type":"ws"})"_ba;
    QTest::addRow("ws early data first")
        << R"({"type":"ws","path":"/chat?ed=2048&token=x","host":"h1,h2"})"_ba
        << R"({"early_data_header_name":"Sec-WebSocket-Protocol","headers":{"Host":"h1,h2"},"max_early_data":2048,"path":"/chat?token=x","type":"ws"})"_ba;
    QTest::addRow("ws early data last")
        << R"({"type":"ws","path":"/chat?token=x&ed=2048"})"_ba
        << R"({"early_data_header_name":"Sec-WebSocket-Protocol","max_early_data":2048,"path":"/chat?token=x","type":"ws"})"_ba;
    QTest::addRow("ws early data only")
        << R"({"type":"ws","path":"/?ed=2048"})"_ba
        << R"({"early_data_header_name":"Sec-WebSocket-Protocol","max_early_data":2048,"path":"/","type":"ws"})"_ba;
    QTest::addRow("ws early data whole path")
        << R"({"type":"ws","path":"?ed=64"})"_ba
        << R"({"early_data_header_name":"Sec-WebSocket-Protocol","max_early_data":64,"path":"/","type":"ws"})"_ba;
    QTest::addRow("ws early data zero") << R"({"type":"ws","path":"/chat?ed=0"})"_ba
                                        << R"({"path":"/chat","type":"ws"})"_ba;
    QTest::addRow("ws early data beyond 64 bits") << R"({"type":"ws","path":"/c?ed=99999999999999999999"})"_ba
                                                  << R"({"path":"/c","type":"ws"})"_ba;
    QTest::addRow("ws empty host") << R"({"type":"ws","host":"","path":"/a"})"_ba
                                   << R"({"path":"/a","type":"ws"})"_ba;
    QTest::addRow("grpc") << R"({"type":"grpc","serviceName":"svc"})"_ba
                          << R"({"service_name":"svc","type":"grpc"})"_ba;
    QTest::addRow("grpc no name") << R"({"type":"grpc"})"_ba
                                  << R"({"service_name":"","type":"grpc"})"_ba;
    QTest::addRow("http blank hosts") << R"({"type":"http","host":" ,","path":""})"_ba
                                      << R"({"path":"","type":"http"})"_ba;
    QTest::addRow("http hosts") << R"({"type":"http","host":"a,,b"})"_ba
                                << R"({"host":["a","b"],"path":"/","type":"http"})"_ba;
    QTest::addRow("httpupgrade") << R"({"type":"httpupgrade","host":"h1,h2","path":"/u"})"_ba
                                 << R"({"host":"h1,h2","path":"/u","type":"httpupgrade"})"_ba;
    QTest::addRow("httpupgrade bare") << R"({"type":"httpupgrade","host":""})"_ba
                                      << R"({"path":"/","type":"httpupgrade"})"_ba;
    QTest::addRow("quic") << R"({"type":"quic","host":"h","path":"/p","seed":"s"})"_ba
                          << R"({"type":"quic"})"_ba;
  }
  void transport() {
    QFETCH(QByteArray, transport);
    QFETCH(QByteArray, block);
    QCOMPARE(text(transportBlock(TransportOptions::fromJson(test::jsonObject(transport)))), block);
  }

  void refusedTransport_data() {
    QTest::addColumn<QString>("type");
    for (const QString& type : {u"xhttp"_s, u"kcp"_s, u"WS"_s, u"raw"_s, QString()})
      QTest::addRow("%s", qPrintable(type)) << type;
  }
  void refusedTransport() {
    QFETCH(QString, type);
    TransportOptions transport;
    transport.type = type;
    try {
      transportBlock(transport);
      QFAIL("the transport was accepted");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, u"Транспорт «%1» не поддерживается ядром sing-box"_s.arg(type));
    }
  }

  void noTransport() { QCOMPARE(text(transportBlock(std::nullopt)), "none"_ba); }
};

DAVAD_TEST_MAIN(SingboxBlocks)
#include "tst_singboxblocks.moc"
