#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "capture.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "ui/shell/appearance.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/toast.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

// The main window on each page in both looks, a toast over a page and the
// service question, as PNG files in DAVAD_UI_PNG_DIR for a person to look at.
class WindowLooksTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ControllerWorld> m_world;

  void useLook(const QString& theme, bool glass) {
    uiState()->setValue(u"appearance/theme"_s, theme);
    uiState()->setValue(u"appearance/liquid"_s, glass);
    applyAppearance(*qApp);
  }

 private Q_SLOTS:
  void initTestCase() {
    theme::loadFonts();
    QApplication::setFont(theme::font(13, 400));
    m_world = std::make_unique<ControllerWorld>();
    // The one-time service question would open over a page in a slow run.
    uiState()->setValue(u"service/offered"_s, true);
    m_world->controller().importText(
        u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@de.example.com:443?security=tls#🇩🇪 Германия\n"
        "trojan://secret@nl.example.com:443#🇳🇱 Нидерланды"_s);
  }

  void cleanupTestCase() { m_world.reset(); }

  void pages_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("glass");
    QTest::newRow("green-glass") << u"green"_s << true;
    QTest::newRow("black-plain") << u"black"_s << false;
  }

  void pages() {
    QFETCH(QString, theme);
    QFETCH(bool, glass);
    useLook(theme, glass);
    MainWindow window(&m_world->controller(), true);
    window.resize(430, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList names{u"home"_s, u"servers"_s, u"settings"_s, u"logs"_s, u"apps"_s};
    for (int page = 0; page < names.size(); ++page) {
      window.setCurrentPage(page);
      QCoreApplication::processEvents();
      const QImage image = capture(&window, 1.0);
      QVERIFY(!image.isNull());
      savePng(image, u"window-%1-%2"_s.arg(test::dataTag(), names.at(page)));
    }
    window.resize(900, 700);
    window.setCurrentPage(MainWindow::Home);
    QCoreApplication::processEvents();
    savePng(capture(&window, 1.0), u"window-wide-home-"_s + test::dataTag());
  }

  void toastOverAPage() {
    useLook(u"green"_s, true);
    MainWindow window(&m_world->controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setCurrentPage(MainWindow::Servers);
    const auto* toast = window.findChild<Toast*>();
    QVERIFY(toast);
    Q_EMIT m_world->controller().notice(u"Добавлено серверов: 2"_s, false);
    QCoreApplication::processEvents();
    QVERIFY(toast->isVisible() && !toast->isError());
    QCOMPARE(toast->text(), u"Добавлено серверов: 2"_s);
    savePng(capture(&window, 1.0), u"window-toast"_s);
    Q_EMIT m_world->controller().notice(u"Не удалось подключиться: сервер не ответил"_s, true);
    QCoreApplication::processEvents();
    QVERIFY(toast->isVisible() && toast->isError());
    QCOMPARE(toast->text(), u"Не удалось подключиться: сервер не ответил"_s);
    savePng(capture(&window, 1.0), u"window-toast-error"_s);
  }

  void serviceQuestion_data() { pages_data(); }

  // The install button wears the primary look: the accent fill, not a plain button's.
  void serviceQuestion() {
    QFETCH(QString, theme);
    QFETCH(bool, glass);
    useLook(theme, glass);
    MainWindow window(&m_world->controller(), true);
    window.show();
    QColor installFill;
    QColor otherFill;
    DialogAnswerer answerer([&](QDialog* dialog) {
      const QImage shot = capture(dialog, 1.0);
      savePng(shot, u"service-question-"_s + test::dataTag());
      for (auto* button : dialog->findChildren<QPushButton*>()) {
        const QPoint inside = button->mapTo(dialog, QPoint(8, button->height() / 2));
        (button->text() == u"Установить и подключиться"_s ? installFill : otherFill) =
            shot.pixelColor(inside);
      }
      dialog->reject();
    });
    window.askAboutService(true);
    QCOMPARE(answerer.answered(), 1);
    const auto near = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60 &&
             qAbs(a.blue() - b.blue()) < 60;
    };
    QVERIFY2(near(installFill, theme::green), qPrintable(installFill.name()));
    QVERIFY2(!near(otherFill, theme::green), qPrintable(otherFill.name()));
  }
};

DAVAD_UI_TEST_MAIN(WindowLooksTest)
#include "tst_windowlooks.moc"
