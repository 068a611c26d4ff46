#include "model/jsontext.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class JsonText : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void byteOrderMarksSurviveTheRoundTrip_data() {
    const QString bom(QChar(0xFEFF));
    QTest::addColumn<QJsonObject>("object");
    QTest::addRow("value starts with it") << QJsonObject{{u"password"_s, bom + u"secret"_s}};
    QTest::addRow("key starts with it") << QJsonObject{{bom + u"key"_s, 1}};
    QTest::addRow("inside and at the end") << QJsonObject{{u"a"_s, u"x"_s + bom + u"y"_s + bom}};
    QTest::addRow("nothing but marks") << QJsonObject{{u"a"_s, bom + bom}};
    QTest::addRow("nested, next to other text")
        << QJsonObject{{u"outbounds"_s, QJsonArray{QJsonObject{{u"password"_s, bom + u"пароль 🔑"_s}}}}};
  }
  void byteOrderMarksSurviveTheRoundTrip() {
    QFETCH(QJsonObject, object);
    for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
      const QByteArray text = jsonText(object, format);
      QVERIFY(!text.contains("\xEF\xBB\xBF"));
      QJsonParseError error;
      QCOMPARE(QJsonDocument::fromJson(text, &error).object(), object);
      QCOMPARE(error.error, QJsonParseError::NoError);
    }
  }

  // Why the writer exists: Qt alone loses the mark that starts a string.
  void qtAloneLosesALeadingMark() {
    const QJsonObject object{{u"password"_s, QString(QChar(0xFEFF)) + u"secret"_s}};
    QVERIFY(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object() != object);
  }

  void otherTextIsQtsOwn() {
    const QJsonObject object{
        {u"tag"_s, u"сервер \"1\"\n"_s}, {u"port"_s, 443}, {u"list"_s, QJsonArray{true}}};
    QCOMPARE(jsonText(object), QJsonDocument(object).toJson(QJsonDocument::Compact));
    QCOMPARE(jsonText(object, QJsonDocument::Indented), QJsonDocument(object).toJson());
  }
};

DAVAD_TEST_MAIN(JsonText)
#include "tst_jsontext.moc"
