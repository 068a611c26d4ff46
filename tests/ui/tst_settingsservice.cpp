#include <QtTest>

#include "ui/pages/settingsservice.h"
#include "uitestmain.h"

using davad::ServiceOp;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(ServiceAction)

class SettingsServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void card_data() {
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<ServiceOp>("op");
    QTest::addColumn<bool>("outdated");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("role");
    QTest::addColumn<ServiceAction>("action");

    const QString running =
        u"Установлена и работает. Режим «Весь трафик» доступен без запросов прав, подключение не рвётся при "
        "закрытии окна."_s;
    QTest::addRow("running, same version")
        << true << true << ServiceOp::None << false << u"0.5.8"_s << running << u"Удалить"_s << u"danger"_s
        << ServiceAction::Uninstall;
    QTest::addRow("running, reports no version")
        << true << true << ServiceOp::None << false << QString() << running << u"Удалить"_s << u"danger"_s
        << ServiceAction::Uninstall;
    QTest::addRow("running, older version")
        << true << true << ServiceOp::None << true << u"0.5.7"_s
        << u"Установлена версия 0.5.7, а приложение — 0.5.8. Обновите службу."_s << u"Обновить"_s
        << u"primary"_s << ServiceAction::Install;
    QTest::addRow("installed, silent")
        << false << true << ServiceOp::None << false << QString()
        << u"Установлена, но не отвечает. Если она не запустится через минуту, переустановите её."_s
        << u"Переустановить"_s << u"primary"_s << ServiceAction::Install;
    QTest::addRow("not installed")
        << false << false << ServiceOp::None << false << QString()
        << u"Не установлена. Нужна для режима «Весь трафик». Потребуется один раз подтвердить права администратора."_s
        << u"Установить"_s << u"primary"_s << ServiceAction::Install;
    QTest::addRow("installing") << false << false << ServiceOp::Installing << false << QString()
                                << u"Устанавливаем службу… Подтвердите запрос Windows, если он появился."_s
                                << u"Устанавливаем…"_s << QString() << ServiceAction::None;
    // A click while a command runs starts nothing.
    QTest::addRow("removing outdated")
        << true << true << ServiceOp::Removing << true << u"0.5.7"_s << u"Удаляем службу…"_s << u"Удаляем…"_s
        << QString() << ServiceAction::None;
  }

  void card() {
    QFETCH(bool, available);
    QFETCH(bool, installed);
    QFETCH(ServiceOp, op);
    QFETCH(bool, outdated);
    QFETCH(QString, version);
    const ServiceFacts facts{available, installed, op, outdated, version, u"0.5.8"_s};
    const ServiceCardText shown = serviceCardText(facts);
    QTEST(shown.text, "text");
    QTEST(shown.button, "button");
    QTEST(shown.role, "role");
    QCOMPARE(shown.busy, op != ServiceOp::None);
    QTEST(serviceAction(facts), "action");
  }

  void coresLine_data() {
    QTest::addColumn<QString>("singBox");
    QTest::addColumn<QString>("xray");
    QTest::addColumn<QString>("line");
    QTest::addRow("both") << u"1.11.4"_s << u"25.3.6"_s << u"Ядра: sing-box 1.11.4 · Xray 25.3.6"_s;
    QTest::addRow("no xray") << u"1.11.4"_s << QString() << u"Ядра: sing-box 1.11.4 · Xray не найден"_s;
    QTest::addRow("none") << QString() << QString() << u"Ядра: sing-box не найден · Xray не найден"_s;
    // A version is shown as reported, never read as a placeholder.
    QTest::addRow("percent in version") << u"%2"_s << u"x"_s << u"Ядра: sing-box %2 · Xray x"_s;
  }

  void coresLine() {
    QFETCH(QString, singBox);
    QFETCH(QString, xray);
    QTEST(davad::ui::coresLine(singBox, xray), "line");
  }
};

DAVAD_UI_TEST_MAIN(SettingsServiceTest)
#include "tst_settingsservice.moc"
