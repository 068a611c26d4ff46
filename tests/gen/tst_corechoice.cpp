#include "gen/corechoice.h"
#include "gen/errors.h"
#include "profilejson.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Core ids joined by commas, most suitable first.
QString coresText(const QList<CoreKind>& cores) {
  QStringList ids;
  for (CoreKind core : cores)
    ids.append(coreId(core));
  return ids.join(u',');
}

}  // namespace

class CoreChoice : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void supported_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("cores");
    QTest::addRow("custom xray wins over protocol")
        << R"({"protocol":"hysteria","custom":{"core":"xray","kind":"config","json":{}}})"_ba << u"xray"_s;
    QTest::addRow("custom sing-box wins over protocol")
        << R"({"protocol":"vmess","custom":{"core":"sing-box","json":{}}})"_ba << u"sing-box"_s;
    for (const char* protocol : {"hysteria", "tuic", "anytls", "ssh", "naive"})
      QTest::addRow("%s", protocol) << QByteArray(R"({"protocol":")" + QByteArray(protocol) + R"("})")
                                    << u"sing-box"_s;
    QTest::addRow("hysteria2") << R"({"protocol":"hysteria2"})"_ba << u"sing-box,xray"_s;
    QTest::addRow("hysteria2 port hopping")
        << R"({"protocol":"hysteria2","opts":{"ports":"20000-30000"}})"_ba << u"sing-box"_s;
    QTest::addRow("hysteria2 empty ports")
        << R"({"protocol":"hysteria2","opts":{"ports":""}})"_ba << u"sing-box,xray"_s;
    QTest::addRow("hysteria2 numeric ports")
        << R"({"protocol":"hysteria2","opts":{"ports":443}})"_ba << u"sing-box,xray"_s;
    QTest::addRow("hysteria2 insecure")
        << R"({"protocol":"hysteria2","tls":{"insecure":true}})"_ba << u"sing-box"_s;
    QTest::addRow("hysteria2 insecure, empty pin")
        << R"({"protocol":"hysteria2","tls":{"insecure":true,"pin":""}})"_ba << u"sing-box"_s;
    QTest::addRow("vless tls encryption none")
        << R"({"protocol":"vless","tls":{},"encryption":"none"})"_ba << u"xray,sing-box"_s;
    QTest::addRow("vless tls encryption empty")
        << R"({"protocol":"vless","tls":{},"encryption":""})"_ba << u"xray"_s;
    QTest::addRow("vless plain") << R"({"protocol":"vless"})"_ba << u"sing-box"_s;
    QTest::addRow("vless plain with encryption")
        << R"({"protocol":"vless","encryption":"mlkem768x25519plus.native.0rtt.key"})"_ba << u"xray"_s;
    QTest::addRow("vless plain xhttp")
        << R"({"protocol":"vless","transport":{"type":"xhttp"}})"_ba << u"xray"_s;
    QTest::addRow("vmess plain") << R"({"protocol":"vmess"})"_ba << u"xray,sing-box"_s;
    QTest::addRow("trojan plain") << R"({"protocol":"trojan"})"_ba << u"sing-box"_s;
    QTest::addRow("vmess quic") << R"({"protocol":"vmess","transport":{"type":"quic"}})"_ba << u"sing-box"_s;
    QTest::addRow("vmess http") << R"({"protocol":"vmess","transport":{"type":"http"}})"_ba << u"sing-box"_s;
    QTest::addRow("vmess XHTTP") << R"({"protocol":"vmess","transport":{"type":"XHTTP"}})"_ba
                                 << u"xray,sing-box"_s;
    QTest::addRow("shadowsocks empty plugin")
        << R"({"protocol":"shadowsocks","pluginName":""})"_ba << u"sing-box"_s;
    QTest::addRow("shadowsocks") << R"({"protocol":"shadowsocks"})"_ba << u"xray,sing-box"_s;
    QTest::addRow("wireguard") << R"({"protocol":"wireguard"})"_ba << u"sing-box,xray"_s;
    QTest::addRow("wireguard kcp") << R"({"protocol":"wireguard","transport":{"type":"kcp"}})"_ba
                                   << u"xray"_s;
    QTest::addRow("socks insecure") << R"({"protocol":"socks","tls":{"insecure":true}})"_ba << u"sing-box"_s;
    QTest::addRow("http") << R"({"protocol":"http"})"_ba << u"xray,sing-box"_s;
    QTest::addRow("unknown") << R"({"protocol":"unknown"})"_ba << QString();
    QTest::addRow("empty id") << R"({"protocol":""})"_ba << QString();
    QTest::addRow("other case") << R"({"protocol":"VLESS","tls":{}})"_ba << QString();

    // sing-box cannot check a pinned certificate: such profiles stay with Xray
    // wherever Xray can carry them.
    QTest::addRow("pinned hysteria2")
        << R"({"protocol":"hysteria2","tls":{"insecure":true,"pin":"ab"}})"_ba << u"xray"_s;
    QTest::addRow("pinned hysteria2 port hopping")
        << R"({"protocol":"hysteria2","opts":{"ports":"443,8443"},"tls":{"insecure":true,"pin":"ab"}})"_ba
        << u"sing-box"_s;
    QTest::addRow("pinned vmess") << R"({"protocol":"vmess","tls":{"insecure":true,"pin":"ab"}})"_ba
                                  << u"xray"_s;
    QTest::addRow("pinned wireguard")
        << R"({"protocol":"wireguard","tls":{"insecure":true,"pin":"ab"}})"_ba << u"xray"_s;
    QTest::addRow("pinned vmess quic")
        << R"({"protocol":"vmess","transport":{"type":"quic"},"tls":{"insecure":true,"pin":"ab"}})"_ba
        << u"sing-box"_s;
    QTest::addRow("pinned tuic") << R"({"protocol":"tuic","tls":{"insecure":true,"pin":"ab"}})"_ba
                                 << u"sing-box"_s;
    QTest::addRow("pin with chain check")
        << R"({"protocol":"vmess","tls":{"pin":"ab"}})"_ba << u"xray,sing-box"_s;

    // Each core is left out where it would refuse the profile at start.
    for (const char* method : {"none", "aes-256-cfb", "chacha20-ietf", "rc4-md5", "aes-128-ctr", "xchacha20"})
      QTest::addRow("shadowsocks %s", method)
          << QByteArray(R"({"protocol":"shadowsocks","method":")" + QByteArray(method) + R"("})")
          << u"sing-box"_s;
    QTest::addRow("shadowsocks AES-256-GCM")
        << R"({"protocol":"shadowsocks","method":"AES-256-GCM"})"_ba << u"xray"_s;
    QTest::addRow("shadowsocks chacha20-poly1305")
        << R"({"protocol":"shadowsocks","method":"chacha20-poly1305"})"_ba << u"xray"_s;
    QTest::addRow("shadowsocks 2022")
        << R"({"protocol":"shadowsocks","method":"2022-blake3-aes-128-gcm"})"_ba << u"xray,sing-box"_s;
    QTest::addRow("shadowsocks unknown method")
        << R"({"protocol":"shadowsocks","method":"salsa20"})"_ba << QString();
    QTest::addRow("reality ws") << R"({"protocol":"vless","tls":{"pbk":"k"},"transport":{"type":"ws"}})"_ba
                                << u"sing-box"_s;
    QTest::addRow("reality httpupgrade")
        << R"({"protocol":"trojan","tls":{"pbk":"k"},"transport":{"type":"httpupgrade"}})"_ba
        << u"sing-box"_s;
    QTest::addRow("reality grpc")
        << R"({"protocol":"vless","tls":{"pbk":"k"},"transport":{"type":"grpc"}})"_ba << u"xray,sing-box"_s;
    QTest::addRow("reality kcp") << R"({"protocol":"vless","tls":{"pbk":"k"},"transport":{"type":"kcp"}})"_ba
                                 << QString();
    QTest::addRow("tls ws") << R"({"protocol":"vless","tls":{"pbk":""},"transport":{"type":"ws"}})"_ba
                            << u"xray,sing-box"_s;
    QTest::addRow("vision udp443") << R"({"protocol":"vless","tls":{},"flow":"xtls-rprx-vision-udp443"})"_ba
                                   << u"xray"_s;
    QTest::addRow("vision") << R"({"protocol":"vless","tls":{},"flow":"xtls-rprx-vision"})"_ba
                            << u"xray,sing-box"_s;
    QTest::addRow("vision udp443 without tls")
        << R"({"protocol":"vless","flow":"xtls-rprx-vision-udp443"})"_ba << QString();
  }
  void supported() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, cores);
    QCOMPARE(coresText(supportedCores(test::profileFrom(profile))), cores);
  }

  void pick_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("core");
    QTest::addRow("auto takes the first") << R"({"protocol":"wireguard"})"_ba << u"auto"_s << u"sing-box"_s;
    QTest::addRow("preference honoured") << R"({"protocol":"wireguard"})"_ba << u"xray"_s << u"xray"_s;
    QTest::addRow("preference impossible") << R"({"protocol":"tuic"})"_ba << u"xray"_s << u"sing-box"_s;
    QTest::addRow("sing-box preferred") << R"({"protocol":"vmess"})"_ba << u"sing-box"_s << u"sing-box"_s;
    QTest::addRow("Auto reads as sing-box") << R"({"protocol":"vmess"})"_ba << u"Auto"_s << u"sing-box"_s;
    QTest::addRow("auto for vmess") << R"({"protocol":"vmess"})"_ba << u"auto"_s << u"xray"_s;
    QTest::addRow("method xray lacks, xray preferred")
        << R"({"protocol":"shadowsocks","method":"rc4-md5"})"_ba << u"xray"_s << u"sing-box"_s;
    QTest::addRow("reality ws, xray preferred")
        << R"({"protocol":"vless","tls":{"pbk":"k"},"transport":{"type":"ws"}})"_ba << u"xray"_s
        << u"sing-box"_s;
    QTest::addRow("vision udp443, sing-box preferred")
        << R"({"protocol":"vless","tls":{},"flow":"xtls-rprx-vision-udp443"})"_ba << u"sing-box"_s
        << u"xray"_s;
    QTest::addRow("pinned ignores sing-box preference")
        << R"({"protocol":"vmess","tls":{"insecure":true,"pin":"ab"}})"_ba << u"sing-box"_s << u"xray"_s;
  }
  void pick() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, preferred);
    QFETCH(QString, core);
    QCOMPARE(coreId(pickCore(test::profileFrom(profile), preferred)), core);
  }

  void refusal() {
    try {
      pickCore(test::profileFrom(R"({"protocol":"unknown"})"_ba), u"auto"_s);
      QFAIL("an unknown protocol was given a core");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, u"Протокол «UNKNOWN» не поддерживается"_s);
    }
  }
};

DAVAD_TEST_MAIN(CoreChoice)
#include "tst_corechoice.moc"
