#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

#include "capture.h"
#include "ui/theme/colors.h"
#include "ui/theme/flags.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/logo.h"
#include "ui/theme/stylesheet.h"
#include "uitestmain.h"

using namespace davad::theme;
using namespace Qt::Literals::StringLiterals;

// Renders the theme's pictures into sheets. Set DAVAD_UI_PNG_DIR to a folder
// to get them as PNG files for a person to look at.
namespace {

const QStringList kIconNames{u"power"_s, u"servers"_s, u"settings"_s, u"logs"_s,    u"plus"_s,  u"refresh"_s,
                             u"bolt"_s,  u"copy"_s,    u"trash"_s,    u"chevron"_s, u"check"_s, u"down"_s,
                             u"up"_s,    u"more"_s,    u"edit"_s,     u"link"_s,    u"close"_s, u"shield"_s,
                             u"globe"_s, u"paste"_s,   u"back"_s,     u"apps"_s,    u"sort"_s,  u"search"_s,
                             u"info"_s,  u"headset"_s, u"user"_s};
const double kRatios[] = {1.0, 1.5, 2.0};

QImage sheet(QSize logical, double dpr) {
  QImage image((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(bg);
  return image;
}

// Whether the picture shows anything but `ground` within `logical`.
bool inked(const QImage& image, const QRect& logical, QRgb ground) {
  const double dpr = image.devicePixelRatio();
  const QRect device = QRectF(QPointF(logical.topLeft()) * dpr, QSizeF(logical.size()) * dpr).toAlignedRect();
  for (int y = device.top(); y <= device.bottom(); ++y) {
    for (int x = device.left(); x <= device.right(); ++x) {
      if (image.pixel(x, y) != ground)
        return true;
    }
  }
  return false;
}

// How many of the picture's visible pixels carry colour.
int colouredPixels(const QPixmap& picture) {
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qAlpha(c) > 0 &&
          std::max({qAbs(qRed(c) - qGreen(c)), qAbs(qGreen(c) - qBlue(c)), qAbs(qRed(c) - qBlue(c))}) > 8)
        ++coloured;
    }
  }
  return coloured;
}

QString ratioName(double dpr) {
  return QString::number(dpr).replace(u'.', u'_');
}

QStringList flagCodes() {
  QFile file(QStringLiteral(DAVAD_TESTS_DIR "/../resources/flag-codes.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class LooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { loadFonts(); }

  // Every icon at 16, 20 and 24 px in the text and accent colours; each shows
  // at each size.
  void icons() {
    for (double dpr : kRatios) {
      QImage image = sheet(QSize(kIconNames.size() * 34 + 10, 110), dpr);
      const QRgb ground = image.pixel(0, 0);
      QPainter p(&image);
      QList<QPair<QString, QRect>> cells;
      int x = 10;
      for (const QString& name : kIconNames) {
        p.drawPixmap(x, 8, icon(name, 24, text, dpr));
        p.drawPixmap(x + 4, 40, icon(name, 20, green, dpr));
        p.drawPixmap(x + 4, 70, icon(name, 16, QColor(255, 255, 255, 90), dpr));
        cells << qMakePair(name, QRect(x, 8, 24, 24)) << qMakePair(name, QRect(x + 4, 40, 20, 20))
              << qMakePair(name, QRect(x + 4, 70, 16, 16));
        x += 34;
      }
      p.end();
      for (const auto& [name, cell] : std::as_const(cells))
        QVERIFY2(inked(image, cell, ground), qPrintable(name));
      davad::test::savePng(image, u"icons@"_s + ratioName(dpr));
    }
  }

  void flags() {
    const QStringList codes = flagCodes();
    QCOMPARE(codes.size(), 251);
    const int columns = 16;
    const int rows = (codes.size() + columns - 1) / columns;
    for (double dpr : kRatios) {
      QImage image = sheet(QSize(columns * 52 + 8, rows * 44 + 8), dpr);
      QPainter p(&image);
      p.setFont(font(10, 500));
      p.setPen(muted);
      for (int i = 0; i < codes.size(); ++i) {
        const QPoint at(8 + (i % columns) * 52, 8 + (i / columns) * 44);
        const QPixmap f = flag(codes[i], 32, 24, dpr);
        QVERIFY2(!f.isNull(), qPrintable(codes[i]));
        p.drawPixmap(at, f);
        p.drawText(QRect(at.x(), at.y() + 25, 32, 14), Qt::AlignCenter, codes[i]);
      }
      p.end();
      davad::test::savePng(image, u"flags@"_s + ratioName(dpr));
    }
  }

  // The country chip's tile is wider than 4:3; flags are cropped, not squeezed.
  // Each tile is rounded, its corners showing the ground, and filled.
  void flagsInChips() {
    const QStringList codes{u"us"_s, u"gb"_s, u"de"_s, u"ru"_s, u"np"_s, u"ch"_s, u"va"_s, u"br"_s, u"kz"_s};
    QImage image = sheet(QSize(codes.size() * 30 + 8, 28), 2.0);
    const QRgb ground = image.pixel(0, 0);
    QPainter p(&image);
    for (int i = 0; i < codes.size(); ++i)
      p.drawPixmap(8 + i * 30, 6, flag(codes[i], 24, 16, 2.0));
    p.end();
    for (int i = 0; i < codes.size(); ++i) {
      const QRect tile(2 * (8 + i * 30), 2 * 6, 48, 32);
      for (QPoint corner : {tile.topLeft(), tile.topRight(), tile.bottomLeft(), tile.bottomRight()})
        QVERIFY2(image.pixel(corner) == ground, qPrintable(codes[i]));
      QVERIFY2(image.pixel(tile.center()) != ground, qPrintable(codes[i]));
    }
    davad::test::savePng(image, u"flags-24x16@2"_s);
  }

  void logos() {
    for (double dpr : kRatios) {
      QImage image = sheet(QSize(560, 150), dpr);
      QPainter p(&image);
      p.drawPixmap(10, 10, logo(128, dpr, false));
      p.drawPixmap(148, 10, logo(128, dpr, true));
      p.drawPixmap(286, 10, logo(28, dpr, false));
      p.drawPixmap(286, 48, logo(28, dpr, true));
      p.end();
      for (int size : {128, 28}) {
        QVERIFY(colouredPixels(logo(size, dpr, false)) > 0);
        QCOMPARE(colouredPixels(logo(size, dpr, true)), 0);
      }
      davad::test::savePng(image, u"logo@"_s + ratioName(dpr));
    }
  }

  // The icons the operating system shows, on dark and on light ground; each
  // size shows on both.
  void applicationAndTrayIcons() {
    const QIcon rows[] = {logoIcon(), trayIcon(false), trayIcon(true)};
    const int rowHeights[] = {256, 64, 64};
    const QColor grounds[] = {QColor(0x20, 0x20, 0x24), QColor(0xF0, 0xF0, 0xF0)};
    QImage image(680, 2 * 424, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QList<QPair<QRect, QRgb>> drawn;
    for (int half = 0; half < 2; ++half) {
      int y = half * 424;
      p.fillRect(0, y, image.width(), 424, grounds[half]);
      y += 10;
      for (int row = 0; row < 3; ++row) {
        int x = 10;
        for (const QSize& size : rows[row].availableSizes()) {
          const QRect at(QPoint(x, y + rowHeights[row] - size.height()), size);
          p.drawPixmap(at.topLeft(), rows[row].pixmap(size));
          drawn << qMakePair(at, grounds[half].rgb());
          x += size.width() + 8;
        }
        y += rowHeights[row] + 10;
      }
    }
    p.end();
    for (const auto& [at, ground] : std::as_const(drawn))
      QVERIFY2(inked(image, at, ground),
               qPrintable(u"%1x%2 at %3,%4"_s.arg(at.width()).arg(at.height()).arg(at.x()).arg(at.y())));
    davad::test::savePng(image, u"app-and-tray"_s);
  }

  // Standard controls under the style sheet, in the four styles and looks.
  void controls_data() {
    QTest::addColumn<Style>("style");
    QTest::addColumn<bool>("glass");
    QTest::addRow("green-plain") << Style::Green << false;
    QTest::addRow("green-glass") << Style::Green << true;
    QTest::addRow("black-plain") << Style::Black << false;
    QTest::addRow("black-glass") << Style::Black << true;
  }

  void controls() {
    QFETCH(Style, style);
    QFETCH(bool, glass);
    apply(style, glass);
    qApp->setFont(font(13));
    qApp->setStyleSheet(styleSheet());

    QWidget root;
    root.setObjectName(u"root"_s);
    root.setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(&root);
    const auto add = [&](QWidget* w, const QString& name) {
      w->setObjectName(name);
      layout->addWidget(w);
      return w;
    };
    add(new QLabel(u"Настройки"_s), u"title"_s);
    add(new QLabel(u"ПОДКЛЮЧЕНИЕ"_s), u"section"_s);
    add(new QLabel(u"Подсказка под настройкой"_s), u"hint"_s);
    add(new QPushButton(u"Подключиться"_s), u"primary"_s);
    add(new QPushButton(u"Обычная кнопка"_s), QString());
    add(new QPushButton(u"Позже"_s), u"ghost"_s);
    add(new QPushButton(u"Самый быстрый"_s), u"pill"_s);
    add(new QPushButton(u"Удалить службу"_s), u"danger"_s);
    add(new QPushButton(u"Недоступно"_s), QString())->setEnabled(false);
    auto* search = static_cast<QLineEdit*>(add(new QLineEdit, u"search"_s));
    search->setPlaceholderText(u"Поиск"_s);
    auto* combo = static_cast<QComboBox*>(add(new QComboBox, QString()));
    combo->addItems({u"Прокси"_s, u"TUN"_s});
    auto* box = static_cast<QCheckBox*>(add(new QCheckBox(u"Уведомления"_s), QString()));
    box->setChecked(true);
    add(new QCheckBox(u"Выключено"_s), QString());
    root.resize(320, 560);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    const QImage image = davad::test::capture(&root, 2.0);
    QCOMPARE(image.size(), QSize(640, 1120));
    davad::test::savePng(image, u"controls-"_s + davad::test::dataTag());
    qApp->setStyleSheet(QString());
    apply(Style::Green, false);
  }
};

DAVAD_UI_TEST_MAIN(LooksTest)
#include "tst_looks.moc"
