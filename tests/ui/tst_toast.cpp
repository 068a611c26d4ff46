#include <QTimer>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/widgets/toast.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace davad::ui;
using davad::test::findNamed;

class ToastTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void geometry_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("width");
    QTest::addRow("narrow") << QSize(300, 500) << 252;
    QTest::addRow("just wide") << QSize(408, 500) << 360;
    QTest::addRow("wide") << QSize(901, 700) << 360;
  }

  void geometry() {
    QFETCH(QSize, window);
    QFETCH(int, width);
    QWidget host;
    host.resize(window);
    auto* toast = new Toast(&host);
    toast->showMessage(QStringLiteral("Сервер добавлен"), false);
    QCOMPARE(toast->width(), width);
    QVERIFY(toast->height() > 0);
    QCOMPARE(toast->x(), (window.width() - width) / 2);
    QCOMPARE(toast->y(), window.height() - toast->height() - 84);
    // A long message wraps, growing the toast upwards.
    const int oneLine = toast->height();
    toast->showMessage(QString(20, QChar(u' ')).replace(u' ', QStringLiteral("слово ")), false);
    QVERIFY(toast->height() > oneLine);
    QCOMPARE(toast->y() + toast->height(), window.height() - 84);
  }

  void staysForItsKind_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("info") << false << 3000 << davad::theme::text;
    QTest::addRow("error") << true << 5200 << davad::theme::danger;
  }

  void staysForItsKind() {
    QFETCH(bool, error);
    QFETCH(int, interval);
    QFETCH(QColor, colour);
    QWidget host;
    host.resize(400, 400);
    auto* toast = new Toast(&host);
    QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(toast->isHidden());
    auto* timer = findNamed<QTimer>(toast, QStringLiteral("toastHide"));
    QVERIFY(timer);

    // The first message of the other kind is replaced, and the timer restarts for the new one.
    toast->showMessage(QStringLiteral("первое"), !error);
    toast->showMessage(QStringLiteral("второе"), error);
    QCOMPARE(toast->text(), QStringLiteral("второе"));
    QCOMPARE(toast->isError(), error);
    QVERIFY(!toast->isHidden());
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), interval);
    QVERIFY(timer->remainingTime() > interval - 1000);
    QCOMPARE(toast->styleSheet(), QStringLiteral("color: %1; background: transparent;").arg(colour.name()));

    timer->start(0);
    QTRY_VERIFY(toast->isHidden());
  }

  // In the glass look the text stands on the same ground whatever passes below.
  void glassTextIsReadableOverAnyRow() {
    davad::theme::apply(davad::theme::Style::Green, true);
    QList<QColor> grounds;
    for (const QColor& under : {QColor(Qt::white), QColor(Qt::black), QColor(Qt::red)}) {
      QWidget host;
      host.resize(400, 300);
      QPalette palette;
      palette.setColor(QPalette::Window, under);
      host.setPalette(palette);
      host.setAutoFillBackground(true);
      auto* toast = new Toast(&host);
      toast->showMessage(QStringLiteral("Сервер добавлен"), false);
      const QImage shot = host.grab().toImage();
      // Left of the centred text, inside the padding.
      grounds.append(shot.pixelColor(toast->geometry().topLeft() + QPoint(12, toast->height() / 2)));
    }
    davad::theme::apply(davad::theme::Style::Green, false);
    for (const QColor& ground : std::as_const(grounds)) {
      QVERIFY2(qAbs(ground.red() - grounds.first().red()) <= 2, qPrintable(ground.name()));
      QVERIFY2(qAbs(ground.green() - grounds.first().green()) <= 2, qPrintable(ground.name()));
      QVERIFY2(qAbs(ground.blue() - grounds.first().blue()) <= 2, qPrintable(ground.name()));
    }
  }

  void withoutParentStaysUnplaced() {
    Toast toast;
    toast.showMessage(QStringLiteral("текст"), false);
    QCOMPARE(toast.pos(), QPoint(0, 0));
    toast.hide();
  }
};

DAVAD_UI_TEST_MAIN(ToastTest)
#include "tst_toast.moc"
