#include "model/models.h"
#include "recordcases.h"

using namespace davad;
using namespace Qt::StringLiterals;

class VocabularyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void protocolLabel_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addRow("vless") << proto::vless << u"VLESS"_s;
    QTest::addRow("vmess") << proto::vmess << u"VMess"_s;
    QTest::addRow("socks") << proto::socks << u"SOCKS5"_s;
    QTest::addRow("http") << proto::http << u"HTTP"_s;
    QTest::addRow("wireguard") << proto::wireguard << u"WireGuard"_s;
    QTest::addRow("naive") << proto::naive << u"NaiveProxy"_s;
    QTest::addRow("unknown has no entry") << proto::unknown << u"UNKNOWN"_s;
    QTest::addRow("other case upper-cased") << u"Vless"_s << u"VLESS"_s;
    QTest::addRow("sharp s stays") << u"straße"_s << u"STRAßE"_s;
    QTest::addRow("empty") << QString() << QString();
  }
  void protocolLabel() {
    QFETCH(QString, id);
    QFETCH(QString, label);
    QCOMPARE(proto::label(id), label);
  }

  void coreFromText_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<CoreKind>("kind");
    QTest::addRow("xray") << u"xray"_s << CoreKind::Xray;
    QTest::addRow("other case") << u"Xray"_s << CoreKind::SingBox;
    QTest::addRow("blank around") << u" xray"_s << CoreKind::SingBox;
    QTest::addRow("sing-box") << u"sing-box"_s << CoreKind::SingBox;
    QTest::addRow("empty") << QString() << CoreKind::SingBox;
  }
  void coreFromText() {
    QFETCH(QString, id);
    QFETCH(CoreKind, kind);
    QCOMPARE(coreFromId(id), kind);
    QCOMPARE(coreFromId(coreId(kind)), kind);
  }

  void summary_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("summary");
    const QJsonObject cases = test::fixtureObject(u"summary.json"_s);
    for (auto it = cases.begin(); it != cases.end(); ++it) {
      const QJsonObject c = it.value().toObject();
      QTest::addRow("%s", qPrintable(it.key()))
          << c.value(u"profile"_s).toObject() << c.value(u"summary"_s).toString();
    }
  }
  void summary() {
    QFETCH(QJsonObject, profile);
    QFETCH(QString, summary);
    QCOMPARE(Profile::fromJson(profile).summary(), summary);
  }
};

DAVAD_TEST_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
