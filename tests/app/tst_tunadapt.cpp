#include <QJsonArray>

#include "app/tunadapt.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QJsonObject rule(const QString& action) {
  return {{u"action"_s, action}};
}

const QJsonObject kReject{{u"ip_cidr"_s, QJsonArray{u"172.19.0.0/30"_s}}, {u"action"_s, u"reject"_s}};

}  // namespace

class TunAdaptTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void rejectRuleFollowsTheFirstDnsHijack_data() {
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<QJsonArray>("expected");
    const QJsonObject sniff = rule(u"sniff"_s);
    const QJsonObject hijack = rule(u"hijack-dns"_s);
    QTest::addRow("none") << QJsonArray{sniff} << QJsonArray{sniff, kReject};
    QTest::addRow("empty") << QJsonArray{} << QJsonArray{kReject};
    QTest::addRow("two hijacks") << QJsonArray{sniff, hijack, hijack}
                                 << QJsonArray{sniff, hijack, kReject, hijack};
  }
  void rejectRuleFollowsTheFirstDnsHijack() {
    QFETCH(QJsonArray, rules);
    QFETCH(QJsonArray, expected);
    QJsonObject config{{u"route"_s, QJsonObject{{u"rules"_s, rules}, {u"final"_s, u"proxy"_s}}}};
    addTunRejectRule(config);
    const QJsonObject route = config.value(u"route"_s).toObject();
    QCOMPARE(route.value(u"rules"_s).toArray(), expected);
    QCOMPARE(route.value(u"final"_s).toString(), u"proxy"_s);
  }
};

DAVAD_TEST_MAIN(TunAdaptTest)
#include "tst_tunadapt.moc"
