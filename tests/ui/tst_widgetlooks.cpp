#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include "capture.h"
#include "looks.h"
#include "model/models.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/country.h"
#include "ui/widgets/glass.h"
#include "ui/widgets/latency.h"
#include "ui/widgets/navbar.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/switch.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;
using namespace davad::test;

// Renders the painted controls in both styles and looks. Set DAVAD_UI_PNG_DIR
// to a folder to get them as PNG files for a person to look at.
namespace {

QString flagName(const char* letters, const QString& city) {
  std::u32string points;
  for (const char* c = letters; *c; ++c)
    points += static_cast<char32_t>(0x1F1E6 + (*c - 'A'));
  return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size())) + u' ' + city;
}

// The window ground: the aurora in the glass look, the plain background otherwise.
// The shared painters side by side.
class PainterStrip : public QWidget {
 public:
  PainterStrip() { setFixedHeight(150); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int x = 8;
    for (int ms : {42, 180, 350, 650, 900, latency::pending, latency::failed, latency::none}) {
      paintSignal(&p, QPointF(x, 22), ms);
      p.setPen(latencyColor(ms));
      p.setFont(theme::font(11, 500));
      p.drawText(QPointF(x + 22, 20), latencyText(ms));
      x += 22 + p.fontMetrics().horizontalAdvance(latencyText(ms)) + 14;
    }
    x = 8;
    x += static_cast<int>(paintChip(&p, QPointF(x, 34), u"подключён"_s, theme::good)) + 8;
    x += static_cast<int>(paintChip(&p, QPointF(x, 34), u"Reality"_s, theme::blue)) + 8;
    paintChip(&p, QPointF(x, 34), u"ошибка"_s, theme::danger);
    x = 8;
    const double dpr = devicePixelRatioF();
    for (const QString& name : {flagName("DE", u"Berlin"_s), flagName("JP", u"Tokyo"_s),
                                flagName("ZZ", u"Nowhere"_s), u"Server"_s}) {
      for (bool selected : {false, true}) {
        paintCountry(&p, QRectF(x, 60, 32, 24), name, selected, dpr);
        x += 40;
      }
    }
    paintGlass(&p, QRectF(8, 96, 120, 44), 16, 0, QColor(), true);
    paintGlass(&p, QRectF(140.5, 96, 120, 44), 16, 1, theme::green, false);
    paintGlass(&p, QRectF(272, 100, 60, 36), 18, 0.5, QColor(), false);
  }
};

}  // namespace

class WidgetLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void sheet_data() { addLookRows(LookSet::All); }

  void sheet() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    applyLook(style, glass);

    Backdrop root;
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new PainterStrip);

    auto* switches = new QHBoxLayout;
    Switch* focused = nullptr;
    for (int i = 0; i < 5; ++i) {
      auto* s = new Switch;
      s->setChecked(i % 2 == 1);
      s->setEnabled(i < 2 || i == 4);
      switches->addWidget(s);
      if (i == 4)
        focused = s;
    }
    switches->addStretch();
    column->addLayout(switches);

    auto* two = new Segmented({u"Прокси"_s, u"TUN"_s});
    column->addWidget(two);
    auto* three = new Segmented({u"Все"_s, u"Только выбранные приложения"_s, u"Кроме выбранных"_s});
    three->setCurrent(1);
    column->addWidget(three);

    const QList<NavBar::Item> tabs{{u"power"_s, u"Главная"_s},
                                   {u"servers"_s, u"Серверы"_s},
                                   {u"apps"_s, u"Приложения"_s},
                                   {u"settings"_s, u"Настройки"_s},
                                   {u"logs"_s, u"Журнал"_s}};
    auto* nav = new NavBar(tabs);
    column->addWidget(nav);
    root.resize(600, 560);
    root.show();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    QCOMPARE(root.devicePixelRatioF(), 2.0);
    const QPointF hoverAt = nav->cells().at(2).center();
    QMouseEvent move(QEvent::MouseMove, hoverAt, nav->mapToGlobal(hoverAt), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(nav, &move);
    QCOMPARE(nav->hovered(), 2);

    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
    const QString tag = test::dataTag();
    const QImage image = davad::test::capture(&root, 2.0);
    QCOMPARE(image.size(), QSize(1200, 1120));
    davad::test::savePng(image, u"widgets-"_s + tag);

    two->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(two->hasFocus());
    const QRect around = two->geometry().adjusted(-8, -8, 8, 8);
    davad::test::savePng(
        davad::test::capture(&root, 2.0).copy(QRect(around.topLeft() * 2, around.size() * 2)),
        u"segmented-focus-"_s + tag);
    resetLook();
  }
};

DAVAD_UI_LOOKS_MAIN(WidgetLooksTest)
#include "tst_widgetlooks.moc"
