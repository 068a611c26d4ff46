#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QtTest>

#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/flags.h"
#include "ui/theme/icons.h"
#include "ui/theme/logo.h"
#include "ui/theme/rendercache.h"
#include "ui/theme/rendercache_p.h"
#include "uitestmain.h"

using namespace davad::theme;
using namespace Qt::Literals::StringLiterals;

namespace {

bool fullyTransparent(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) != 0)
        return false;
  return true;
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { releaseCaches(); }
  void cleanup() { apply(Style::Green, false); }

  void dpr_data() {
    QTest::addColumn<double>("dpr");
    QTest::addColumn<int>("icon18");  // device side of an 18 px icon
    QTest::addColumn<QSize>("flag");  // device size of a 24 x 16 flag
    QTest::addColumn<int>("logo28");
    QTest::addRow("1") << 1.0 << 18 << QSize(24, 16) << 28;
    QTest::addRow("1.5") << 1.5 << 27 << QSize(36, 24) << 42;
    QTest::addRow("2") << 2.0 << 36 << QSize(48, 32) << 56;
    QTest::addRow("1.25") << 1.25 << 23 << QSize(30, 20) << 35;  // 22.5 rounds away from zero
  }

  void dpr() {
    QFETCH(double, dpr);
    QFETCH(int, icon18);
    QFETCH(QSize, flag);
    QFETCH(int, logo28);
    const QPixmap i = icon(u"power"_s, 18, text, dpr);
    QCOMPARE(i.size(), QSize(icon18, icon18));
    QCOMPARE(i.devicePixelRatio(), dpr);
    QVERIFY(!fullyTransparent(i.toImage()));

    const QPixmap f = davad::theme::flag(u"de"_s, 24, 16, dpr);
    QCOMPARE(f.size(), flag);
    QCOMPARE(f.devicePixelRatio(), dpr);

    for (bool grey : {false, true}) {
      const QPixmap l = logo(28, dpr, grey);
      QCOMPARE(l.size(), QSize(logo28, logo28));
      QCOMPARE(l.devicePixelRatio(), dpr);
      QVERIFY(!fullyTransparent(l.toImage()));
    }
  }

  void iconStrokeTakesTheColour() {
    const QImage img =
        icon(u"plus"_s, 24, QColor(255, 0, 0, 128), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb centre = img.pixel(12, 12);  // where the two bars cross
    QCOMPARE(qRed(centre), 255);
    QCOMPARE(qGreen(centre), 0);
    QVERIFY2(qAbs(qAlpha(centre) - 128) <= 2, qPrintable(QString::number(qAlpha(centre))));
  }

  void unknownIconIsTransparent() {
    const QPixmap p = icon(u"no-such-icon"_s, 20, text, 2.0);
    QCOMPARE(p.size(), QSize(40, 40));
    QVERIFY(fullyTransparent(p.toImage()));
    QCOMPARE(iconCache().size(), 1);
  }

  void iconCacheStaysWithinBound() {
    for (int i = 0; i < 300; ++i) {
      icon(u"check"_s, 8 + i, text, 1.0);
      QVERIFY(iconCache().size() <= 256);
    }
    // Repeated requests are served from the cache.
    const QPixmap a = icon(u"check"_s, 307, text, 1.0);
    QCOMPARE(icon(u"check"_s, 307, text, 1.0).cacheKey(), a.cacheKey());
  }

  void flagCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::addRow("lower") << u"de"_s << true;
    QTest::addRow("upper") << u"DE"_s << true;
    QTest::addRow("mixed") << u"Gb"_s << true;
    QTest::addRow("eu") << u"eu"_s << true;
    QTest::addRow("kosovo") << u"XK"_s << true;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("one letter") << u"d"_s << false;
    QTest::addRow("three letters") << u"deu"_s << false;
    QTest::addRow("unknown") << u"zz"_s << false;
    QTest::addRow("not listed") << u"un"_s << false;
    QTest::addRow("path") << u"./"_s << false;
  }

  void flagCodes() {
    QFETCH(QString, code);
    QFETCH(bool, found);
    const QPixmap p = davad::theme::flag(code, 20, 15, 1.0);
    QCOMPARE(!p.isNull(), found);
    QCOMPARE(davad::theme::flag(code, 20, 15, 1.0).cacheKey(), p.cacheKey());
    if (found)
      QCOMPARE(davad::theme::flag(code.toLower(), 20, 15, 1.0).cacheKey(), p.cacheKey());
  }

  // 36 x 24 device pixels with a 7.5 px radius: corners cut, edges and centre covered.
  void flagIsARoundedCoveredTile() {
    const QImage img =
        davad::theme::flag(u"fr"_s, 24, 16, 1.5).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(36, 24));
    for (QPoint corner : {QPoint(0, 0), QPoint(35, 0), QPoint(0, 23), QPoint(35, 23)})
      QCOMPARE(qAlpha(img.pixel(corner)), 0);
    QCOMPARE(qAlpha(img.pixel(1, 1)), 0);  // still inside the 7.5 px curve
    for (QPoint edge : {QPoint(18, 0), QPoint(0, 12), QPoint(35, 12), QPoint(18, 23), QPoint(18, 12)})
      QCOMPARE(qAlpha(img.pixel(edge)), 255);
    // A 3:2 tile crops a 4:3 flag at the top and bottom only: the blue band
    // starts at the left edge and the red band ends at the right edge.
    QVERIFY(qBlue(img.pixel(1, 12)) > 100 && qRed(img.pixel(1, 12)) < 60);
    QVERIFY(qRed(img.pixel(34, 12)) > 200 && qBlue(img.pixel(34, 12)) < 100);
  }

  void greyTrayFollowsTheFormula() {
    const QIcon colour = trayIcon(false);
    const QIcon grey = trayIcon(true);
    QCOMPARE(colour.availableSizes(),
             (QList<QSize>{{16, 16}, {20, 20}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    QCOMPARE(grey.availableSizes(), colour.availableSizes());
    for (const QSize& size : colour.availableSizes()) {
      const QImage c = colour.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
      const QImage g = grey.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(g.size(), size);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QRgb cp = c.pixel(x, y);
          const QRgb gp = g.pixel(x, y);
          QCOMPARE(qAlpha(gp), qAlpha(cp));
          if (qAlpha(cp) < 255)
            continue;  // straight colour of translucent pixels is not exact through premultiplication
          const int expected = (11 * qRed(cp) + 16 * qGreen(cp) + 5 * qBlue(cp)) / 32;
          QCOMPARE(qRed(gp), expected);
          QCOMPARE(qGreen(gp), expected);
          QCOMPARE(qBlue(gp), expected);
        }
    }
  }

  // The grey of a half-transparent pixel is computed on its straight colour:
  // done on premultiplied values it would come out darker by the alpha.
  void greyOfTranslucentEdges() {
    const QImage c = logo(64, 1.0, false).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage g = logo(64, 1.0, true).toImage().convertToFormat(QImage::Format_ARGB32);
    int checked = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const QRgb cp = c.pixel(x, y);
        if (qAlpha(cp) < 64 || qAlpha(cp) > 192)
          continue;
        const int expected = (11 * qRed(cp) + 16 * qGreen(cp) + 5 * qBlue(cp)) / 32;
        QVERIFY2(qAbs(qRed(g.pixel(x, y)) - expected) <= 3, qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        ++checked;
      }
    QVERIFY(checked > 0);
  }

  void appIconSizes() {
    const QIcon icon = logoIcon();
    QCOMPARE(
        icon.availableSizes(),
        (QList<QSize>{{16, 16}, {20, 20}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    // The dark tile fills the middle of the edge; the corner is rounded off.
    const QImage img = icon.pixmap(256).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(img.pixel(128, 10)), 255);
    QCOMPARE(qAlpha(img.pixel(2, 2)), 0);
  }

  void auroraSizes_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("expected");
    QTest::addRow("700x500") << QSize(700, 500) << QSize(88, 63);
    QTest::addRow("40x40") << QSize(40, 40) << QSize(8, 8);
    QTest::addRow("64x65") << QSize(64, 65) << QSize(8, 9);
    QTest::addRow("empty") << QSize(0, 0) << QSize(8, 8);
  }

  void auroraSizes() {
    QFETCH(QSize, window);
    QFETCH(QSize, expected);
    QCOMPARE(aurora(window).size(), expected);
  }

  void auroraIsKeptPerSmallSizeAndStyle() {
    const QPixmap first = aurora(QSize(700, 500));
    QCOMPARE(aurora(QSize(704, 504)).cacheKey(), first.cacheKey());
    apply(Style::Black, true);
    const QPixmap black = aurora(QSize(700, 500));
    QVERIFY(black.cacheKey() != first.cacheKey());
    QVERIFY(black.toImage() != first.toImage());
  }

  // The font and the flags travel with their licences.
  void licencesAreShipped() {
    davad::theme::flag(u"de"_s, 4, 3, 1.0);  // registers the resources
    for (const QString& path : {u":/licenses/Onest-OFL.txt"_s, u":/licenses/flag-icons-MIT.txt"_s}) {
      QFile file(path);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
      QVERIFY(file.size() > 500);
    }
  }

  void releaseEmptiesEverything() {
    icon(u"user"_s, 16, text, 1.0);
    davad::theme::flag(u"it"_s, 20, 15, 1.0);
    logo(32, 1.0, false);
    const QPixmap a = aurora(QSize(300, 200));
    QPixmapCache::insert(u"k"_s, a);
    releaseCaches();
    QCOMPARE(iconCache().size(), 0);
    QCOMPARE(flagCache().size(), 0);
    QCOMPARE(logoCache().size(), 0);
    QVERIFY(auroraCache().key.isEmpty());
    QPixmap found;
    QVERIFY(!QPixmapCache::find(u"k"_s, &found));
    QVERIFY(aurora(QSize(300, 200)).cacheKey() != a.cacheKey());
  }
};

DAVAD_UI_TEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
