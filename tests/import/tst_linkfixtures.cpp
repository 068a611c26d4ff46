#include "import/links.h"
#include "testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

QString compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// Every fixtures/links_*.json is an array of rows: "name", "link", optional
// "group" (default "manual"), and either the expected "profile" (the whole
// toJson(), id included) or the expected "error" message.
class LinkFixturesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parseLink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("error");
    const QStringList files =
        QDir(QStringLiteral(DAVAD_TESTS_DIR "/import/fixtures")).entryList({u"links_*.json"_s}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& file : files) {
      const QJsonArray rows =
          QJsonDocument::fromJson(test::readFixture(u"import/fixtures/"_s + file)).array();
      QVERIFY2(!rows.isEmpty(), qPrintable(file));
      for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        QTest::addRow("%s: %s", qPrintable(file), qPrintable(row.value(u"name"_s).toString()))
            << row.value(u"link"_s).toString() << row.value(u"group"_s).toString(Profile::manualGroup)
            << row.value(u"profile"_s).toObject() << row.value(u"error"_s).toString();
      }
    }
  }
  void parseLink() {
    QFETCH(QString, link);
    QFETCH(QString, group);
    QFETCH(QJsonObject, profile);
    QFETCH(QString, error);
    QVERIFY2(profile.isEmpty() != error.isEmpty(), "a row needs either a profile or an error");
    try {
      const std::optional<Profile> parsed = davad::parseLink(link, group);
      QVERIFY2(parsed, "no profile");
      QVERIFY2(error.isEmpty(), qPrintable(u"accepted, expected: "_s + error));
      QCOMPARE(compact(parsed->toJson()), compact(profile));
      // What the store reads back is what the parser made.
      QCOMPARE(Profile::fromJson(parsed->toJson()), *parsed);
    } catch (const FormatError& e) {
      QCOMPARE(e.message, error);
    }
  }
};

DAVAD_TEST_MAIN(LinkFixturesTest)
#include "tst_linkfixtures.moc"
