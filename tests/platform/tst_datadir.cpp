#include <QStandardPaths>

#include "platform/datadir.h"
#include "testmain.h"

using namespace davad::platform;
using namespace Qt::StringLiterals;

class DataDirTest : public QObject {
  Q_OBJECT
  QByteArray m_saved;

 private Q_SLOTS:
  void init() { m_saved = qgetenv("DAVAD_DATA_DIR"); }
  void cleanup() { qputenv("DAVAD_DATA_DIR", m_saved); }

  void environmentWinsWhenNotEmpty() {
    qputenv("DAVAD_DATA_DIR", "/tmp/davad data");
    QCOMPARE(dataDirectory(), u"/tmp/davad data"_s);
    QCOMPARE(namedDataDirectory(), u"/tmp/davad data"_s);
  }

  void emptyOrMissingMeansTheUserLocation() {
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    qputenv("DAVAD_DATA_DIR", "");
    QCOMPARE(dataDirectory(), standard);
    QCOMPARE(namedDataDirectory(), QString());
    qunsetenv("DAVAD_DATA_DIR");
    QCOMPARE(dataDirectory(), standard);
  }
};

DAVAD_TEST_MAIN(DataDirTest)
#include "tst_datadir.moc"
