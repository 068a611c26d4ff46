#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QtTest>

#include "capture.h"
#include "looks.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/connectbutton.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;
using namespace davad::test;

// Renders the connect button in every status, and hovered, pressed and with
// keyboard focus, in both styles and looks. Set DAVAD_UI_PNG_DIR to a folder
// to get them as PNG files.
namespace {

ConnectButton* orb(ConnStatus status) {
  auto* button = new ConnectButton;
  button->setStatus(status);
  button->findChild<QVariantAnimation*>(u"orbLevel"_s)->setCurrentTime(420);
  return button;
}

}  // namespace

class OrbLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void sheet_data() { addLookRows(LookSet::All); }
  void sheet() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    applyLook(style, glass);

    Backdrop root;
    auto* grid = new QGridLayout(&root);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(8);
    const QList<ConnStatus> statuses{ConnStatus::Disconnected, ConnStatus::Connecting, ConnStatus::Connected,
                                     ConnStatus::Disconnecting, ConnStatus::Error};
    for (int i = 0; i < statuses.size(); ++i)
      grid->addWidget(orb(statuses.at(i)), i / 4, i % 4);
    ConnectButton* hovered = orb(ConnStatus::Disconnected);
    ConnectButton* pressed = orb(ConnStatus::Connected);
    ConnectButton* focused = orb(ConnStatus::Connected);
    grid->addWidget(hovered, 1, 1);
    grid->addWidget(pressed, 1, 2);
    grid->addWidget(focused, 1, 3);
    root.show();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    QCOMPARE(root.devicePixelRatioF(), 2.0);

    QEnterEvent enter(QPointF(116, 116), QPointF(116, 116), QPointF(116, 116));
    QCoreApplication::sendEvent(hovered, &enter);
    pressed->setDown(true);
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());

    const QString tag = test::dataTag();
    davad::test::savePng(davad::test::capture(&root, 2.0), u"orb-"_s + tag);
    resetLook();
  }
};

DAVAD_UI_LOOKS_MAIN(OrbLooksTest)
#include "tst_orblooks.moc"
