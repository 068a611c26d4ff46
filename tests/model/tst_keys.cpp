#include "json.h"
#include "model/util_keys.h"
#include "testmain.h"

#include <QJsonDocument>

using namespace davad;
using namespace Qt::StringLiterals;

class Keys : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void foldKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folded");
    QTest::addRow("ascii upper") << u"TLSSettings"_s << u"tlssettings"_s;
    QTest::addRow("kelvin sign") << (QChar(0x212A) + u"ey"_s) << u"key"_s;
    QTest::addRow("long s") << (QChar(0x017F) + u"ettings"_s) << u"settings"_s;
    QTest::addRow("no other case mapping") << u"É"_s << u"É"_s;
    QTest::addRow("brackets around the letters") << u"@[`{"_s << u"@[`{"_s;
  }
  void foldKey() {
    QFETCH(QString, key);
    QFETCH(QString, folded);
    QCOMPARE(davad::foldKey(key), folded);
  }

  void removeKeyFoldedTakesEverySpelling() {
    QJsonObject o = test::jsonObject(R"({"Stats":1,"STATS":2,"stats":3,"statsx":4,"ſtats":5})");
    removeKeyFolded(o, u"stats"_s);
    QCOMPARE(o, test::jsonObject(R"({"statsx":4})"));
  }

  void withoutXrayFileKeys() {
    const QJsonObject in =
        test::jsonObject(R"({"CertificateFile":"a","certificatefile":"b","nested":{"KEYFILE":"x","y":1},)"
                         R"("list":[{"masterKeyLog":"m"},2,[{"keyFile":"k","z":[]}]]})");
    const QJsonObject before = in;
    QCOMPARE(davad::withoutXrayFileKeys(in).toObject(),
             test::jsonObject(R"({"list":[{},2,[{"z":[]}]],"nested":{"y":1}})"));
    QCOMPARE(in, before);
    QCOMPARE(davad::withoutXrayFileKeys(u"keyFile"_s), QJsonValue(u"keyFile"_s));
  }

  void canonicalizeKeys_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addRow("lone variant renamed") << uR"({"Stats":{"a":1}})"_s << uR"({"stats":{"a":1}})"_s;
    QTest::addRow("exact key wins") << uR"({"stats":1,"Stats":2})"_s << uR"({"stats":1})"_s;
    QTest::addRow("two variants dropped") << uR"({"Stats":1,"STATS":2})"_s << u"{}"_s;
    QTest::addRow("exact only") << uR"({"stats":1})"_s << uR"({"stats":1})"_s;
    QTest::addRow("each key of the list")
        << uR"({"Policy":1,"STATS":2,"other":3})"_s << uR"({"other":3,"policy":1,"stats":2})"_s;
  }
  void canonicalizeKeys() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QJsonObject o = test::jsonObject(input.toUtf8().constData());
    davad::canonicalizeKeys(o, {u"stats"_s, u"policy"_s});
    QCOMPARE(o, test::jsonObject(output.toUtf8().constData()));
  }
};

DAVAD_TEST_MAIN(Keys)
#include "tst_keys.moc"
