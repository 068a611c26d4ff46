#include "app/logline.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class LogLineTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void format_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addRow("short source padded")
        << u"app"_s << u"Подключено"_s << u"07:05:09  app       Подключено"_s;
    QTest::addRow("eight characters exactly") << u"sing-box"_s << u"x"_s << u"07:05:09  sing-box  x"_s;
    QTest::addRow("nine characters kept whole") << u"service-1"_s << u"x"_s << u"07:05:09  service-1  x"_s;
    QTest::addRow("text unchanged") << u"xray"_s << u"  a\tb  "_s << u"07:05:09  xray        a\tb  "_s;
    QTest::addRow("empty source") << QString() << QString() << u"07:05:09            "_s;
  }
  void format() {
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(formatLogLine(QTime(7, 5, 9, 999), source, text), line);
  }

  void realityRejection_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rejection");
    const QString line = u"ERROR outbound/vless[proxy]: reality verification failed"_s;
    QTest::addRow("sing-box") << u"sing-box"_s << line << true;
    QTest::addRow("xray says the same") << u"xray"_s << line << false;
    QTest::addRow("source padded") << u"sing-box "_s << line << false;
    QTest::addRow("other case") << u"sing-box"_s << u"REALITY verification failed"_s << false;
    QTest::addRow("other line") << u"sing-box"_s << u"connection refused"_s << false;
  }
  void realityRejection() {
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(bool, rejection);
    QCOMPARE(isRealityRejection(source, text), rejection);
  }
};

DAVAD_TEST_MAIN(LogLineTest)
#include "tst_logline.moc"
