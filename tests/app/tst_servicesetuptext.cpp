#include "app/servicesetuptext.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class ServiceSetupTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void texts_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString notInstalled = u"Служба не установлена: "_s;
    const QString notRemoved = u"Службу не удалось удалить: "_s;
    QTest::addRow("install done") << true << 0 << QString();
    QTest::addRow("remove done") << false << 0 << QString();
    QTest::addRow("copy failed") << true << 2
                                 << notInstalled + u"не удалось скопировать файлы службы в Program Files"_s;
    QTest::addRow("core files differ")
        << true << 3
        << notInstalled + u"файлы ядер не совпадают с файлами из дистрибутива — скачайте приложение заново"_s;
    QTest::addRow("access denied") << false << 5 << notRemoved + u"недостаточно прав"_s;
    QTest::addRow("declined") << true << 1223 << notInstalled + u"запрос прав администратора отклонён"_s;
    QTest::addRow("timed out") << true << 1460 << notInstalled + u"установка не завершилась за две минуты"_s;
    QTest::addRow("other code") << false << 42 << notRemoved + u"ошибка Windows 42"_s;
    QTest::addRow("negative code") << true << -1 << notInstalled + u"ошибка Windows -1"_s;
  }
  void texts() {
    QFETCH(bool, install);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(serviceCommandError(install, code), text);
  }
};

DAVAD_TEST_MAIN(ServiceSetupTextTest)
#include "tst_servicesetuptext.moc"
