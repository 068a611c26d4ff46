#include <QtTest>

#include "ui/pages/homepagestate.h"
#include "uitestmain.h"

using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

const QString kInstall = u"Для режима «Весь трафик» нужна служба — установить"_s;
const QString kReinstall = u"Служба установлена, но не отвечает — переустановить"_s;
const QString kOutdated = u"Служба осталась от прошлой версии — обновить"_s;

ServiceFacts facts(bool tun, bool available, bool installed) {
  ServiceFacts f;
  f.tun = tun;
  f.available = available;
  f.installed = installed;
  return f;
}

ServiceFacts with(ServiceFacts f, const std::function<void(ServiceFacts&)>& change) {
  change(f);
  return f;
}

}  // namespace

class HomePageStateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void elapsed_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addRow("start") << 0LL << u"00:00:00"_s;
    QTest::addRow("clock skew") << -5LL << u"00:00:00"_s;
    QTest::addRow("under ten hours") << 9 * 3600LL + 61 << u"09:01:01"_s;
    QTest::addRow("a hundred hours") << 100 * 3600LL + 59 * 60 + 59 << u"100:59:59"_s;
  }

  void elapsed() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(elapsedText(seconds), text);
  }

  void pendingDetailCutsTheReason() {
    const QString pending = u"Повтор через 5 с"_s;
    QCOMPARE(pendingDetail(QString(), true, u"обрыв"_s), QString());
    QCOMPARE(pendingDetail(pending, false, u"обрыв"_s), pending);
    QCOMPARE(pendingDetail(pending, true, QString()), pending);
    QCOMPARE(pendingDetail(pending, true, QString(500, u'x')), pending + u'\n' + QString(160, u'x'));
    // A cut never leaves half of a surrogate pair.
    QCOMPARE(pendingDetail(pending, true, QString(159, u'x') + u"😀😀"_s),
             pending + u'\n' + QString(159, u'x'));
  }

  void serviceOffer_data() {
    QTest::addColumn<ServiceFacts>("facts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("tun, no service") << facts(true, false, false) << kInstall << true << true;
    QTest::addRow("proxy, no service") << facts(false, false, false) << kInstall << false << true;
    QTest::addRow("tun, service answers") << facts(true, true, true) << kInstall << false << true;
    QTest::addRow("tun, elevated") << with(facts(true, false, false), [](auto& f) { f.elevated = true; })
                                   << kInstall << false << true;
    QTest::addRow("tun, installed, silent") << facts(true, false, true) << kReinstall << true << true;
    QTest::addRow("tun, installed, silent, waiting while connecting")
        << with(facts(true, false, true), [](auto& f) { f.connecting = true; }) << kReinstall << false
        << true;
    QTest::addRow("connecting without an installed service")
        << with(facts(true, false, false), [](auto& f) { f.connecting = true; }) << kInstall << true << true;
    QTest::addRow("outdated in proxy mode")
        << with(facts(false, true, true), [](auto& f) { f.outdated = true; }) << kOutdated << true << true;
    QTest::addRow("same version") << with(facts(true, true, true), [](auto& f) { f.outdated = false; })
                                  << kInstall << false << true;
    QTest::addRow("installing") << with(facts(false, false, false),
                                        [](auto& f) { f.op = davad::ServiceOp::Installing; })
                                << u"Устанавливаем службу… подтвердите запрос Windows"_s << true << false;
    QTest::addRow("removing over outdated") << with(facts(false, true, true), [](auto& f) {
      f.op = davad::ServiceOp::Removing;
      f.outdated = true;
    }) << u"Удаляем службу…"_s << true << false;
  }

  void serviceOffer() {
    QFETCH(ServiceFacts, facts);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    const ServiceOffer offer = davad::ui::serviceOffer(facts);
    QCOMPARE(offer.text, text);
    QCOMPARE(offer.visible, visible);
    QCOMPARE(offer.enabled, enabled);
  }

  void geometry_data() {
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("servers");
    QTest::addColumn<HomeLayout>("layout");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("graph");
    QTest::addRow("narrow") << QSize(430, 800) << true << HomeLayout::Single << 18 << 96;
    QTest::addRow("939") << QSize(939, 800) << true << HomeLayout::Single << 189 << 96;
    QTest::addRow("940, short") << QSize(940, 699) << true << HomeLayout::TwoColumns << 18 << 110;
    QTest::addRow("1000x700") << QSize(1000, 700) << true << HomeLayout::TwoColumns << 18 << 150;
    QTest::addRow("1239, tall") << QSize(1239, 820) << true << HomeLayout::TwoColumns << 18 << 200;
    QTest::addRow("1240") << QSize(1240, 850) << true << HomeLayout::WideTwoColumns << 18 << 200;
    QTest::addRow("1500") << QSize(1500, 850) << true << HomeLayout::WideTwoColumns << 70 << 200;
    QTest::addRow("1397: d of 37 keeps 18")
        << QSize(1397, 850) << true << HomeLayout::WideTwoColumns << 18 << 200;
    QTest::addRow("no servers, wide") << QSize(1500, 850) << false << HomeLayout::NoServers << 470 << 96;
    QTest::addRow("no servers, narrow") << QSize(430, 800) << false << HomeLayout::NoServers << 18 << 96;
  }

  void geometry() {
    QFETCH(QSize, page);
    QFETCH(bool, servers);
    QFETCH(HomeLayout, layout);
    QFETCH(int, margin);
    QFETCH(int, graph);
    const HomeGeometry geometry = homeGeometry(page, servers);
    QCOMPARE(geometry.layout, layout);
    QCOMPARE(geometry.sideMargin, margin);
    QCOMPARE(geometry.graphHeight, graph);
  }

  void glow_data() {
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<double>("radius");
    QTest::addRow("near the top") << QPointF(215, 130) << QSize(430, 800) << 190.0;
    QTest::addRow("wide page, capped by width") << QPointF(600, 400) << QSize(1300, 850) << 460.0;
    QTest::addRow("in a corner, at least 120") << QPointF(10, 10) << QSize(430, 800) << 120.0;
  }

  void glow() {
    QFETCH(QPointF, centre);
    QFETCH(QSize, page);
    QFETCH(double, radius);
    QCOMPARE(glowRadius(centre, page), radius);
  }
};

DAVAD_UI_TEST_MAIN(HomePageStateTest)
#include "tst_homepagestate.moc"
