#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QtTest>

#include "model/models.h"
#include "ui/theme/colors.h"
#include "ui/theme/flags.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/country.h"
#include "ui/widgets/glass.h"
#include "ui/widgets/glass_p.h"
#include "ui/widgets/latency.h"
#include "ui/widgets/mix_p.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

QImage blank(int w, int h, QColor fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

QString flagOf(const char* letters) {
  QString s;
  for (const char* c = letters; *c; ++c)
    s += QString::fromUcs4(std::array<char32_t, 1>{0x1F1E6 + static_cast<char32_t>(*c - 'A')}.data(), 1);
  return s;
}

}  // namespace

class PaintersTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void latency_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("bars");
    QTest::addRow("0") << 0 << u"0 мс"_s << theme::good << 4;
    QTest::addRow("149") << 149 << u"149 мс"_s << theme::good << 4;
    QTest::addRow("150") << 150 << u"150 мс"_s << theme::good << 3;
    QTest::addRow("299") << 299 << u"299 мс"_s << theme::good << 3;
    QTest::addRow("300") << 300 << u"300 мс"_s << theme::warn << 2;
    QTest::addRow("600") << 600 << u"600 мс"_s << theme::warn << 1;
    QTest::addRow("699") << 699 << u"699 мс"_s << theme::warn << 1;
    QTest::addRow("700") << 700 << u"700 мс"_s << theme::danger << 1;
    QTest::addRow("12345") << 12345 << u"12345 мс"_s << theme::danger << 1;
    QTest::addRow("pending") << latency::pending << u"проверка"_s << theme::faint << 0;
    QTest::addRow("failed") << latency::failed << u"нет ответа"_s << theme::danger << 0;
    QTest::addRow("not measured") << latency::none << QString() << theme::faint << 0;
    QTest::addRow("other negative") << -7 << QString() << theme::faint << 0;
  }

  void latency() {
    QFETCH(int, ms);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(int, bars);
    QCOMPARE(latencyText(ms), text);
    QCOMPARE(latencyColor(ms), colour);

    QImage image = blank(24, 20);
    QPainter p(&image);
    paintSignal(&p, QPointF(2, 18), ms);
    QCOMPARE(p.pen().style(), Qt::NoPen);
    QColor off = theme::muted;
    off.setAlpha(50);
    QCOMPARE(p.brush().color(), bars == 4 ? colour : off);
    p.end();
    for (int i = 0; i < 4; ++i) {
      // The middle of bar i, one pixel above the line; bar i is 4 + 3 i high.
      const QColor pixel = image.pixelColor(2 + 5 * i + 1, 16);
      QCOMPARE(pixel.alpha(), i < bars ? 255 : 50);
      QCOMPARE(image.pixelColor(2 + 5 * i + 1, 18 - (4 + 3 * i) - 1).alpha(), 0);  // just above the bar
    }
  }

  void chipSize() {
    QImage image = blank(200, 30);
    QPainter p(&image);
    const QString text = u"подключён"_s;
    const qreal width = paintChip(&p, QPointF(3, 5), text, theme::good);
    QCOMPARE(width, QFontMetricsF(theme::font(10, 600)).horizontalAdvance(text) + 12);
    QCOMPARE(p.font(), theme::font(10, 600));
    QCOMPARE(p.pen().color(), theme::good);
    p.end();
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) {
          if (top < 0)
            top = y;
          bottom = y;
        }
    QCOMPARE(top, 5);
    QCOMPARE(bottom - top + 1, 17);
  }

  void countryCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("rest");
    const QString de = flagOf("DE");
    QTest::addRow("flag and city") << de + u" Berlin"_s << u"DE"_s << u"Berlin"_s;
    QTest::addRow("spaces, flag glued to city")
        << u"  "_s + flagOf("JP") + u"Tokyo"_s << u"JP"_s << u"Tokyo"_s;
    QTest::addRow("flag later in the name") << u"Berlin "_s + de << QString() << u"Berlin "_s + de;
    QTest::addRow("single indicator")
        << flagOf("D") + u" Berlin"_s << QString() << flagOf("D") + u" Berlin"_s;
    QTest::addRow("only a flag") << flagOf("NL") << u"NL"_s << QString();
    QTest::addRow("no-break space first")
        << u"\u00A0"_s + flagOf("FR") + u" Paris "_s << u"FR"_s << u"Paris"_s;
    QTest::addRow("next-line first") << u"\u0085\t"_s + flagOf("US") + u" NY"_s << u"US"_s << u"NY"_s;
    QTest::addRow("emoji before the flag")
        << u"\U0001F600"_s + de + u" Berlin"_s << QString() << u"\U0001F600"_s + de + u" Berlin"_s;
    QTest::addRow("unknown pair keeps letters") << flagOf("ZZ") + u" X"_s << u"ZZ"_s << u"X"_s;
    QTest::addRow("empty") << QString() << QString() << QString();
    QTest::addRow("plain") << u"  Server 1"_s << QString() << u"  Server 1"_s;
  }

  void countryCodes() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, rest);
    QString actualRest = u"untouched"_s;
    QCOMPARE(countryCode(name, &actualRest), code);
    QCOMPARE(actualRest, rest);
    QCOMPARE(countryCode(name), code);
  }

  // The middle of the tile shows the flag, the letters or the globe.
  void countryTiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("shows");
    QTest::addRow("flag") << flagOf("DE") + u" Berlin"_s << false << u"flag"_s;
    QTest::addRow("letters") << flagOf("ZZ") + u" Nowhere"_s << false << u"letters"_s;
    QTest::addRow("letters selected") << flagOf("ZZ") + u" Nowhere"_s << true << u"letters"_s;
    QTest::addRow("globe") << u"Server"_s << false << u"globe"_s;
    QTest::addRow("globe selected") << u"Server"_s << true << u"globe"_s;
  }

  void countryTiles() {
    QFETCH(QString, name);
    QFETCH(bool, selected);
    QFETCH(QString, shows);
    const QRectF tile(4, 4, 32, 24);
    QImage image = blank(40, 32);
    QPainter p(&image);
    paintCountry(&p, tile, name, selected, 1.0);
    p.end();
    const QRect middle(12, 8, 16, 16);

    if (shows == u"flag"_s) {
      const QImage flag = theme::flag(u"de"_s, 32, 24, 1.0).toImage();
      QCOMPARE(image.pixel(20, 16), flag.pixel(16, 12));  // the red band
      QCOMPARE(qRed(image.pixel(20, 16)), 255);
      return;
    }
    const QColor ink = selected ? theme::green : theme::muted;
    QImage expected = blank(40, 32, theme::bg);
    QPainter e(&expected);
    e.setRenderHint(QPainter::Antialiasing);
    if (shows == u"letters"_s) {
      e.setPen(ink);
      e.setFont(theme::font(10, 700));
      e.drawText(tile, Qt::AlignCenter, u"ZZ"_s);
    } else {
      e.drawPixmap(tile.center() - QPointF(8, 8), theme::icon(u"globe"_s, 16, ink, 1.0));
    }
    e.end();
    QCOMPARE(image.copy(middle), expected.copy(middle));
  }

  void glassCacheRule_data() {
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("cached");
    QTest::addRow("identity") << QTransform() << QRectF(10, 10, 100, 40) << true;
    QTest::addRow("translated") << QTransform::fromTranslate(3.5, 7) << QRectF(10, 10, 100, 40) << true;
    QTest::addRow("scaled") << QTransform::fromScale(1.5, 1.5) << QRectF(10, 10, 100, 40) << false;
    QTest::addRow("rotated") << QTransform().rotate(10) << QRectF(10, 10, 100, 40) << false;
    QTest::addRow("under a pixel") << QTransform() << QRectF(10, 10, 0.5, 40) << false;
    QTest::addRow("exactly a pixel") << QTransform() << QRectF(10, 10, 1, 1) << true;
    QTest::addRow("2e6 px") << QTransform() << QRectF(0, 0, 2000, 1000) << true;
    QTest::addRow("over 2e6 px") << QTransform() << QRectF(0, 0, 2000, 1000.5) << false;
  }

  void glassCacheRule() {
    QFETCH(QTransform, transform);
    QFETCH(QRectF, rect);
    QFETCH(bool, cached);
    QCOMPARE(glassCacheable(transform, rect), cached);
  }

  void glassTiles() {
    const GlassTile a = glassTile(QRectF(10, 4, 80, 30), 12, 0, QColor(), true, 2.0);
    const GlassTile b = glassTile(QRectF(110, 4, 80, 30), 12, 0, QColor(), true, 2.0);
    const GlassTile c = glassTile(QRectF(10.5, 4, 80, 30), 12, 0, QColor(), true, 2.0);
    QCOMPARE(a.key, u"glass|80.00x30.00|12.00,12.00|12.00|0.00|0|1|2.000|0"_s);
    QCOMPARE(a.origin, QPointF(-2, -8));
    QCOMPARE(b.key, a.key);
    QCOMPARE(b.origin, QPointF(98, -8));
    QCOMPARE(c.key, u"glass|80.00x30.00|12.50,12.00|12.00|0.00|0|1|2.000|0"_s);
    const GlassTile tinted = glassTile(QRectF(10, 4, 80, 30), 9, 1, theme::green, false, 1.0);
    QCOMPARE(tinted.key, u"glass|80.00x30.00|2.00,2.00|9.00|1.00|%1|0|1.000|0"_s.arg(theme::green.rgba()));
  }

  void glassGoesThroughTheCacheOnlyWhenTranslated() {
    QPixmapCache::clear();
    QImage image = blank(300, 100);
    image.setDevicePixelRatio(2);
    const QRectF rect(10, 10, 80, 30);
    const QString key = glassTile(rect, 12, 0, QColor(), false, 2.0).key;
    QPixmap found;
    {
      QPainter p(&image);
      p.scale(1.5, 1.5);
      paintGlass(&p, rect, 12, 0, QColor(), false);
    }
    QVERIFY(!QPixmapCache::find(key, &found));
    {
      QPainter p(&image);
      p.translate(20, 0);
      paintGlass(&p, rect, 12, 0, QColor(), false);
    }
    QVERIFY(QPixmapCache::find(key, &found));
    QCOMPARE(found.size(), QSize(168, 68));  // (ceil(80 + 2) + 2) x 2 by (ceil(30 + 2) + 2) x 2
    theme::apply(theme::Style::Black, true);
    QVERIFY(glassTile(rect, 12, 0, QColor(), false, 2.0).key != key);
    theme::apply(theme::Style::Green, false);
  }

  // Cached and direct painting give the same picture.
  void glassCachedLooksDirect() {
    QImage direct = blank(140, 70);
    QImage cached = blank(140, 70);
    const QRectF rect(20.25, 12, 90, 40);
    {
      QPainter p(&direct);
      paintGlassDirect(&p, rect, 14, 1, theme::green, true);
    }
    {
      QPainter p(&cached);
      paintGlass(&p, rect, 14, 1, theme::green, true);
    }
    QCOMPARE(cached, direct);
  }

  void mixBlends() {
    const QColor a(0, 100, 200, 0);
    const QColor b(200, 100, 0, 255);
    QCOMPARE(mix(a, b, 0), a);
    QCOMPARE(mix(a, b, 1), b);
    const QColor half = mix(a, b, 0.5);
    QCOMPARE(half.red(), 100);
    QCOMPARE(half.green(), 100);
    QCOMPARE(half.blue(), 100);
    QVERIFY(qAbs(half.alpha() - 127) <= 1);
  }
};

DAVAD_UI_TEST_MAIN(PaintersTest)
#include "tst_painters.moc"
