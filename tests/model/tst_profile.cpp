#include "model/models.h"
#include "recordcases.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// What a read record gives back after one more write and read: everything,
// except that a null extra is not written and so comes back undefined.
Profile afterRoundTrip(Profile p) {
  if (p.transport && p.transport->extra.isNull())
    p.transport->extra = QJsonValue(QJsonValue::Undefined);
  return p;
}

}  // namespace

class ProfileTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void freshProfileWritesSixKeys() {
    const QJsonObject expected{{u"id"_s, u""_s},     {u"groupId"_s, u"manual"_s},
                               {u"name"_s, u""_s},   {u"protocol"_s, u"unknown"_s},
                               {u"server"_s, u""_s}, {u"port"_s, 0}};
    QCOMPARE(Profile().toJson(), expected);
    QCOMPARE(Profile::fromJson({}), Profile());
  }

  // Each case reads "in" and expects the written form of a fresh profile
  // changed by "out"; reading that form again must give the same record.
  void reading_data() { test::addInOutRows(u"profile_read.json"_s); }
  void reading() {
    QFETCH(QJsonObject, in);
    QFETCH(QJsonObject, out);
    const Profile read = Profile::fromJson(in);
    const QJsonObject written = read.toJson();
    QCOMPARE(written, test::overlaid(Profile().toJson(), out));
    QCOMPARE(Profile::fromJson(written), afterRoundTrip(read));
  }

  void everyMemberFromItsKey() {
    const QJsonObject full = test::fixtureObject(u"profile_full.json"_s);
    Profile expected;
    expected.id = u"p1"_s;
    expected.groupId = u"0123456789abcdef"_s;
    expected.name = u"Амстердам"_s;
    expected.protocol = proto::vless;
    expected.server = u"example.com"_s;
    expected.port = 443;
    expected.uuid = u"2b8c7c3e-0000-4000-8000-000000000001"_s;
    expected.password = u"pw"_s;
    expected.username = u"user"_s;
    expected.method = u"auto"_s;
    expected.flow = u"xtls-rprx-vision"_s;
    expected.encryption = u"none"_s;
    expected.alterId = 64;
    expected.packetEncoding = u"xudp"_s;
    TlsOptions tls;
    tls.sni = u"sni.example.com"_s;
    tls.alpn = QStringList{u"h2"_s, u"http/1.1"_s};
    tls.fp = u"chrome"_s;
    tls.insecure = true;
    tls.disableSni = true;
    tls.pbk = u"pubkey"_s;
    tls.sid = u"ab"_s;
    tls.spx = u"/spider"_s;
    tls.pin = u"deadbeef"_s;
    expected.tls = tls;
    TransportOptions transport;
    transport.type = u"xhttp"_s;
    transport.host = u"cdn.example.com"_s;
    transport.path = u"/path"_s;
    transport.serviceName = u"svc"_s;
    transport.authority = u"auth"_s;
    transport.mode = u"packet-up"_s;
    transport.headerType = u"none"_s;
    transport.seed = u"seed"_s;
    transport.extra = QJsonObject{{u"xPaddingBytes"_s, u"100-1000"_s}};
    expected.transport = transport;
    expected.pluginName = u"obfs-local"_s;
    expected.pluginOpts = u"obfs=http"_s;
    expected.opts = QJsonObject{{u"upMbps"_s, 100}};
    expected.custom =
        CustomConfig{CoreKind::Xray, u"config"_s, QJsonObject{{u"log"_s, QJsonObject()}}, QJsonArray()};
    expected.source = u"vless://x"_s;

    const Profile read = Profile::fromJson(full);
    QCOMPARE(read, expected);
    QCOMPARE(read.toJson(), full);
  }

  void extraKeepsNullApartFromAbsent() {
    const auto extraOf = [](const QJsonObject& transport) {
      return Profile::fromJson({{u"transport"_s, transport}}).transport->extra;
    };
    QVERIFY(extraOf({{u"extra"_s, QJsonValue()}}).isNull());
    QVERIFY(extraOf({}).isUndefined());
    QVERIFY(TransportOptions().extra.isUndefined());
  }
};

DAVAD_TEST_MAIN(ProfileTest)
#include "tst_profile.moc"
