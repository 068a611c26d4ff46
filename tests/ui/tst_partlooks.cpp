#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>

#include "capture.h"
#include "looks.h"
#include "model/models.h"
#include "ui/pages/pageparts_p.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/card.h"
#include "ui/widgets/iconlabel.h"
#include "ui/widgets/pinggraph.h"
#include "ui/widgets/speedgraph.h"
#include "ui/widgets/toast.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;
using namespace davad::test;

// Renders cards, toasts, graphs and the page parts in the green glass and the
// black plain look. Set DAVAD_UI_PNG_DIR to a folder to get them as PNG files.
namespace {

Card* textCard(const QString& title, const QString& note, bool clickable) {
  auto* card = new Card(nullptr, clickable);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 16);
  auto* row = new QHBoxLayout;
  row->addWidget(new IconLabel(u"servers"_s, 20, theme::green));
  row->addWidget(makeLabel(title, 15, 600, theme::text, card));
  row->addStretch();
  row->addWidget(iconButton(u"copy"_s, u"Скопировать"_s, card));
  column->addLayout(row);
  column->addWidget(divider(card));
  column->addWidget(makeLabel(note, 12, 400, theme::muted, card));
  return card;
}

QList<qint64> wave(int n, double amplitude, double phase) {
  QList<qint64> out;
  for (int i = 0; i < n; ++i)
    out.append(static_cast<qint64>(amplitude * (1.3 + std::sin(i / 9.0 + phase) + 0.3 * std::sin(i / 2.3))));
  return out;
}

}  // namespace

class PartLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void sheet_data() { addLookRows(LookSet::Review); }

  void sheet() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);

    Backdrop root;
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(
        textCard(u"Обычная карточка"_s, u"<b>Разметка</b> & амперсанд видны как есть"_s, false));
    Card* clickable = textCard(u"Нажимаемая карточка"_s, u"В фокусе и под указателем"_s, true);
    column->addWidget(clickable);

    auto* graphs = new Card;
    auto* inner = new QVBoxLayout(graphs);
    inner->setContentsMargins(14, 12, 14, 14);
    inner->setSpacing(8);
    inner->addWidget(new SpeedGraph);
    auto* one = new SpeedGraph;
    one->addSample(20000, 80000);
    inner->addWidget(one);
    auto* full = new SpeedGraph;
    const QList<qint64> up = wave(120, 300000, 1.5);
    const QList<qint64> down = wave(120, 1400000, 0);
    for (int i = 0; i < 120; ++i)
      full->addSample(up.at(i), down.at(i));
    inner->addWidget(full);
    auto* idle = new SpeedGraph;
    for (int i = 0; i < 30; ++i)
      idle->addSample(0, 0);
    inner->addWidget(idle);
    inner->addWidget(new PingGraph);
    auto* onePing = new PingGraph;
    onePing->addValue(180);
    inner->addWidget(onePing);
    auto* pings = new PingGraph;
    for (int i = 0; i < 48; ++i)
      pings->addValue(i % 11 == 5 ? latency::failed : 60 + (i * 37) % 260 + (i == 30 ? 600 : 0));
    inner->addWidget(pings);
    column->addWidget(graphs);
    column->addStretch();

    root.resize(480, 1000);
    auto* info = new Toast(&root);
    auto* error = new Toast(&root);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QCOMPARE(root.devicePixelRatioF(), 2.0);
    error->showMessage(u"Не удалось подключиться: ядро завершилось с кодом 1"_s, true);
    info->showMessage(u"Сервер добавлен"_s, false);
    info->move(info->x(), error->y() - info->height() - 10);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(clickable, &enter);
    clickable->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(clickable->hasFocus());

    const QString tag = test::dataTag();
    davad::test::savePng(davad::test::capture(&root, 2.0), u"parts-"_s + tag);
    test::resetLook();
  }
};

DAVAD_UI_LOOKS_MAIN(PartLooksTest)
#include "tst_partlooks.moc"
