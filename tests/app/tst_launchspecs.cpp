#include <QJsonArray>
#include <QJsonDocument>

#include "app/launchspecs.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr int kMixedPort = 2080;
constexpr int kClashPort = 40001;

// An Xray main behind a sing-box front, as a TUN plan runs them.
RunPlan plan(bool tun) {
  const QJsonObject xray{{u"outbounds"_s, QJsonArray{QJsonObject{{u"protocol"_s, u"vless"_s}}}}};
  const QJsonObject singBox{{u"route"_s, QJsonObject{{u"rules"_s, QJsonArray{}}}}};
  return RunPlan{CoreKind::Xray,
                 {{CoreKind::Xray, u"main"_s, xray}, {CoreKind::SingBox, u"front"_s, singBox}},
                 tun,
                 kMixedPort};
}

QString text(const QJsonObject& config) {
  return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

}  // namespace

class LaunchSpecsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void processes_data() {
    QTest::addColumn<bool>("tun");
    QTest::addColumn<QString>("bindTo");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("rejects");
    QTest::addRow("proxy plan: as generated") << false << u"eth0"_s << false << false;
    QTest::addRow("tun plan, bound") << true << u"eth0"_s << true << true;
    QTest::addRow("tun plan, unbound") << true << QString() << false << true;
  }
  void processes() {
    QFETCH(bool, tun);
    QFETCH(QString, bindTo);
    QFETCH(bool, bound);
    QFETCH(bool, rejects);
    const RunPlan source = plan(tun);
    const QList<ProcSpec> specs =
        launchSpecs(source, bindTo.isEmpty() ? std::nullopt : std::optional<QString>(bindTo), kClashPort);
    QCOMPARE(specs.size(), 2);
    QCOMPARE(specs.at(0).core, CoreKind::Xray);
    QCOMPARE(specs.at(0).role, u"main"_s);
    QCOMPARE(specs.at(0).readyPort, kMixedPort);
    QCOMPARE(specs.at(1).core, CoreKind::SingBox);
    QCOMPARE(specs.at(1).readyPort, kClashPort);
    QCOMPARE(text(specs.at(0).config).contains(u"\"interface\":\"eth0\""_s), bound);
    QCOMPARE(text(specs.at(1).config).contains(u"172.19.0.0/30"_s), rejects);
    if (!bound)
      QCOMPARE(specs.at(0).config, source.processes.at(0).config);
  }
};

DAVAD_TEST_MAIN(LaunchSpecsTest)
#include "tst_launchspecs.moc"
