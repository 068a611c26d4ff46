#include <QDateTime>
#include <QJsonArray>
#include <QtTest>

#include "model/models.h"
#include "ui/pages/serverdelegate.h"
#include "ui/pages/serverrowpaint.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

Profile withTransport(const QString& protocol, bool tls, bool reality, const QString& transport) {
  Profile p;
  p.protocol = protocol;
  if (tls) {
    p.tls = TlsOptions{};
    if (reality)
      p.tls->pbk = u"key"_s;
  }
  if (!transport.isEmpty()) {
    p.transport = TransportOptions{};
    p.transport->type = transport;
  }
  return p;
}

Profile xrayConfig(const QJsonObject& json, CoreKind core = CoreKind::Xray) {
  Profile p = withTransport(proto::vless, false, false, {});
  p.custom = CustomConfig{};
  p.custom->core = core;
  p.custom->kind = u"config"_s;
  p.custom->json = json;
  return p;
}

const QJsonObject kBalancers{{u"routing"_s, QJsonObject{{u"balancers"_s, QJsonArray{QJsonObject{}}}}}};

}  // namespace

class ServerRowsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void subtitle_data() {
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reality over gRPC")
        << withTransport(proto::vless, true, true, u"grpc"_s) << u"VLESS · Reality · gRPC"_s;
    QTest::newRow("hysteria2 drops TLS")
        << withTransport(proto::hysteria2, true, false, {}) << u"Hysteria2"_s;
    QTest::newRow("tuic drops TLS") << withTransport(proto::tuic, true, false, {}) << u"TUIC"_s;
    QTest::newRow("hysteria drops TLS") << withTransport(proto::hysteria, true, false, {}) << u"Hysteria"_s;
    QTest::newRow("trojan keeps TLS")
        << withTransport(proto::trojan, true, false, u"ws"_s) << u"Trojan · TLS · WebSocket"_s;
    QTest::newRow("repeat in another case") << withTransport(u"grpc"_s, false, false, u"grpc"_s) << u"GRPC"_s;
    QTest::newRow("burstObservatory")
        << xrayConfig({{u"burstObservatory"_s, QJsonObject{}}}) << u"Автовыбор лучшего сервера"_s;
    QTest::newRow("observatory") << xrayConfig({{u"observatory"_s, QJsonObject{}}})
                                 << u"Автовыбор лучшего сервера"_s;
    QTest::newRow("balancers") << xrayConfig(kBalancers) << u"Автовыбор лучшего сервера"_s;
    QTest::newRow("empty balancers, no JSON part")
        << xrayConfig({{u"routing"_s, QJsonObject{{u"balancers"_s, QJsonArray{}}}}}) << u"VLESS"_s;
    QTest::newRow("balancers of a sing-box config")
        << xrayConfig(kBalancers, CoreKind::SingBox) << u"VLESS"_s;
  }

  void subtitle() {
    QFETCH(Profile, profile);
    QFETCH(QString, expected);
    QCOMPARE(serverSubtitle(profile), expected);
  }

  void timeAgoBoundaries_data() {
    QTest::addColumn<qint64>("ago");
    QTest::addColumn<QString>("expected");
    QTest::newRow("future") << qint64(-5000) << u"только что"_s;
    QTest::newRow("59999") << qint64(59999) << u"только что"_s;
    QTest::newRow("60000") << qint64(60000) << u"1 мин назад"_s;
    QTest::newRow("90 s") << qint64(90000) << u"1 мин назад"_s;
    QTest::newRow("3599999") << qint64(3599999) << u"59 мин назад"_s;
    QTest::newRow("3600000") << qint64(3600000) << u"1 ч назад"_s;
    QTest::newRow("86399999") << qint64(86399999) << u"23 ч назад"_s;
    QTest::newRow("86400000") << qint64(86400000) << u"вчера"_s;
    QTest::newRow("172799999") << qint64(172799999) << u"вчера"_s;
    QTest::newRow("172800000") << qint64(172800000) << u"05.03.2026"_s;
  }

  void timeAgoBoundaries() {
    QFETCH(qint64, ago);
    QFETCH(QString, expected);
    const qint64 now = QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    QCOMPARE(timeAgo(now - ago, now), expected);
  }

  void headerStatus() {
    const qint64 now = QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    const GroupHeader own = groupHeader(nullptr, 3, now);
    QCOMPARE(own.title, u"Свои серверы"_s);
    QCOMPARE(own.status, u"3 серв."_s);
    QVERIFY(!own.menu);
    QVERIFY(!own.error);

    Subscription s;
    s.name = u"Провайдер"_s;
    const GroupHeader loading = groupHeader(&s, 0, now);
    QCOMPARE(loading.status, u"загрузка…"_s);
    QVERIFY(loading.menu);

    s.updatedAt = now - 90000;
    const GroupHeader fresh = groupHeader(&s, 12, now);
    QCOMPARE(fresh.title, u"Провайдер"_s);
    QCOMPARE(fresh.status, u"12 серв. · обновлено 1 мин назад"_s);
    QVERIFY(!fresh.error);

    s.lastError = u"HTTP 502"_s;
    const GroupHeader failed = groupHeader(&s, 12, now);
    QCOMPARE(failed.status, u"HTTP 502"_s);
    QVERIFY(failed.error);
  }

  void headerBoxes() {
    const HeaderLayout menu = headerLayout(QRectF(0, 100, 400, 54), true);
    QCOMPARE(menu.title, QRectF(10, 114, 350, 20));
    QCOMPARE(menu.status, QRectF(10, 135, 350, 16));
    QCOMPARE(menu.menu, QPointF(368, 122));
    QCOMPARE(headerLayout(QRectF(0, 100, 400, 54), false).title.width(), 380.0);
  }

  void cardBoxes() {
    const QRectF row(0, 60, 400, 60);
    const CardLayout plain = cardLayout(row, 0, false);
    QCOMPARE(plain.card, QRectF(4, 63, 392, 54));
    QCOMPARE(plain.outline, QRectF(4.5, 63.5, 391, 53));
    QCOMPARE(plain.accent, QRectF(5, 79, 3, 22));
    QCOMPARE(plain.flag, QRectF(18, 77.5, 34, 25));
    QVERIFY(plain.latency.isEmpty());
    // Nothing measured: the name runs to 8 px before the right margin.
    QCOMPARE(plain.name, QRectF(64, 73, 310, 20));
    QCOMPARE(plain.chip, QPointF(64, 97));

    const CardLayout measured = cardLayout(row, 40, true);
    QCOMPARE(measured.latency, QRectF(342, 63, 40, 54));
    QCOMPARE(measured.signal, QPointF(316, 96));
    QCOMPARE(measured.name.width(), 240.0);
    // A text without bars reserves only its own width.
    QCOMPARE(cardLayout(row, 40, false).name.width(), 266.0);

    QCOMPARE(subtitleBox(measured, 0), QRectF(64, 96, 240, 18));
    QCOMPARE(subtitleBox(measured, 80), QRectF(151, 96, 153, 18));
  }

  void subtitleNeedsMoreThan24Pixels_data() {
    QTest::addColumn<qreal>("rowWidth");
    QTest::addColumn<qreal>("chip");
    QTest::addColumn<bool>("shown");
    QTest::newRow("24 px left") << 114.0 << 0.0 << false;
    QTest::newRow("25 px left") << 115.0 << 0.0 << true;
    QTest::newRow("chip takes the room") << 200.0 << 80.0 << false;
    QTest::newRow("room beside the chip") << 300.0 << 80.0 << true;
  }

  void subtitleNeedsMoreThan24Pixels() {
    QFETCH(qreal, rowWidth);
    QFETCH(qreal, chip);
    QFETCH(bool, shown);
    QCOMPARE(subtitleFits(subtitleBox(cardLayout(QRectF(0, 0, rowWidth, 60), 0, false), chip)), shown);
  }
};

DAVAD_UI_TEST_MAIN(ServerRowsTest)
#include "tst_serverrows.moc"
