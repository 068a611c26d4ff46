#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "accessiblelookup.h"
#include "capture.h"
#include "controllerworld.h"
#include "looks.h"
#include "ui/pages/settingspage.h"
#include "ui/pages/settingsservice.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/translation.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/seethrough.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

// Renders the settings page, an open combo box list, a field's context menu, a
// checked check box and the service card's states in the green glass and the black plain look. Set
// DAVAD_UI_PNG_DIR to a folder to get them as PNG files.
namespace {

// A tall image in pieces a person can view at full size.
void savePieces(const QImage& image, const QString& name) {
  const int piece = 1400;
  for (int top = 0, n = 1; top < image.height(); top += piece, ++n)
    test::savePng(image.copy(0, top, image.width(), qMin(piece, image.height() - top)),
                  u"%1-%2"_s.arg(name).arg(n));
}

// The card that holds the label with this text.
QWidget* cardOf(QWidget* root, const QString& labelText) {
  for (auto* label : root->findChildren<QLabel*>())
    if (label->text() == labelText)
      return label->parentWidget();
  return nullptr;
}

// Whether each native window was asked for an alpha channel when it was made:
// later the platform cannot give it one.
class SurfaceWatch : public QObject {
 public:
  SurfaceWatch() { qApp->installEventFilter(this); }
  ~SurfaceWatch() override { qApp->removeEventFilter(this); }

  bool madeSeeThrough(const QWidget* window) const { return m_alpha.value(window->windowHandle(), false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
      if (auto* window = qobject_cast<QWindow*>(watched))
        m_alpha.insert(window, window->requestedFormat().hasAlpha());
    }
    return false;
  }

 private:
  QHash<const QWindow*, bool> m_alpha;
};

}  // namespace

class SettingsLooksTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::ControllerWorld> m_world;

 private Q_SLOTS:
  void initTestCase() {
    theme::loadFonts();
    QVERIFY(theme::installQtTranslation(*qApp));
    installSeeThroughMenus(*qApp);
    m_world = std::make_unique<test::ControllerWorld>();
  }

  void cleanupTestCase() {
    test::resetLook();
    m_world.reset();
  }

  void page_data() { test::addLookRows(test::LookSet::Review); }

  void page() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    for (bool advanced : {false, true}) {
      uiState()->setValue(u"settings/advanced"_s, advanced);
      test::Backdrop root;
      auto* layout = new QVBoxLayout(&root);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* page = new SettingsPage(&m_world->controller(), &root);
      layout->addWidget(page);
      root.resize(430, advanced ? 2900 : 1400);
      root.show();
      QVERIFY(QTest::qWaitForWindowExposed(&root));
      savePieces(test::capture(&root, 2.0),
                 u"settings-%1-%2"_s.arg(advanced ? u"advanced"_s : u"top"_s, test::dataTag()));
    }
    uiState()->remove(u"settings/advanced"_s);
  }

  void rowsFitTheDefaultWidth_data() { test::addLookRows(test::LookSet::Review); }

  // At the window's default width every title that fits the card stays on one
  // line, hints wrap in a readable column and the program's password shows whole.
  void rowsFitTheDefaultWidth() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    uiState()->setValue(u"settings/advanced"_s, true);
    SettingsPage page(&m_world->controller());
    page.resize(430, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    uiState()->remove(u"settings/advanced"_s);
    // Nothing is wider than the page: its right edge is not cut off.
    auto* scroll = page.findChild<QScrollArea*>();
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());

    for (auto* label : page.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty())
        continue;
      if (label->objectName() == u"hint"_s)
        QVERIFY2(label->width() >= 170, qPrintable(label->text()));
      const QWidget* card = label->parentWidget();
      const bool title = label->font().pixelSize() == 13 && label->font().weight() == QFont::Medium;
      if (title && label->fontMetrics().horizontalAdvance(label->text()) <= card->contentsRect().width() - 28)
        QVERIFY2(label->heightForWidth(label->width()) < 2 * label->fontMetrics().lineSpacing(),
                 qPrintable(label->text()));
    }

    QLineEdit* password = nullptr;
    for (auto* edit : page.findChildren<QLineEdit*>())
      if (edit->placeholderText() == u"пароль"_s)
        password = edit;
    QVERIFY(password);
    // From its start, the field shows the last character: nothing is cut at the right edge.
    password->setText(QString(24, u'x'));
    password->setCursorPosition(0);
    QCOMPARE(password->cursorPositionAt(QPoint(password->width() - 12, password->height() / 2)), 24);
  }

  void comboPopup_data() { test::addLookRows(test::LookSet::Review); }

  // The open list is a see-through window of its own: its corners show what is
  // under it, not a square backing.
  void comboPopup() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPage(&m_world->controller(), &root);
    layout->addWidget(page);
    // Within the offscreen screen's height, so that the list opens below the field.
    root.resize(560, 560);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto* combo = test::findAccessible<QComboBox>(page, u"Какие сайты через VPN"_s);
    page->findChild<QScrollArea*>()->ensureWidgetVisible(combo, 0, 250);
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    QVERIFY(popup != &root);
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));

    const QImage list = test::capture(popup, 2.0);
    QCOMPARE(qAlpha(list.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(list.pixel(list.width() - 1, list.height() - 1)), 0);
    QCOMPARE(qAlpha(list.pixel(list.width() / 2, list.height() / 2)), 255);

    QImage shot = test::capture(&root, 2.0);
    {
      QPainter p(&shot);
      p.drawImage(root.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), list);
    }
    const QRect comboArea(combo->mapTo(&root, QPoint(0, 0)), combo->size());
    const QRect listArea(root.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
    const QRect around = comboArea.united(listArea).adjusted(-40, -30, 40, 30) & root.rect();
    test::savePng(shot.copy(QRect(around.topLeft() * 2, around.size() * 2)),
                  u"combo-popup-"_s + test::dataTag());
    combo->hidePopup();
  }

  void contextMenu_data() { test::addLookRows(test::LookSet::Review); }

  // A field's context menu, which Qt builds itself, is see-through like the
  // combo lists: its rounded corners show the page, not a square backing.
  void contextMenu() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    uiState()->setValue(u"settings/advanced"_s, true);
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPage(&m_world->controller(), &root);
    uiState()->remove(u"settings/advanced"_s);
    layout->addWidget(page);
    root.resize(430, 560);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto* field = test::findAccessible<QLineEdit>(page, u"User-Agent"_s);
    // Near the top of the page, so that the menu opens below the field on the screen.
    auto* scroll = page->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(field->mapTo(scroll->widget(), QPoint(0, 0)).y() - 60);
    SurfaceWatch surfaces;
    const QPoint at(40, field->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &click);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = static_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(surfaces.madeSeeThrough(menu));

    const QImage picture = test::capture(menu, 2.0);
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 0);
    QCOMPARE(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
    QImage shot = test::capture(&root, 2.0);
    {
      QPainter p(&shot);
      p.drawImage(root.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), picture);
    }
    test::savePng(shot, u"context-menu-"_s + test::dataTag());
    menu->close();

    // A menu the client runs itself gets its window the same way.
    QMenu own(page);
    own.addAction(u"Проверить задержку"_s);
    QTimer::singleShot(0, &own, &QMenu::close);
    own.exec(field->mapToGlobal(at));
    QVERIFY(surfaces.madeSeeThrough(&own));
  }

  void checkBox_data() { test::addLookRows(test::LookSet::Review); }

  void checkBox() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* on = new QCheckBox(u"Включено"_s);
    on->setChecked(true);
    layout->addWidget(on);
    layout->addWidget(new QCheckBox(u"Выключено"_s));
    root.resize(220, 90);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    test::savePng(test::capture(&root, 2.0), u"checkbox-"_s + test::dataTag());
  }

  void serviceCard_data() { test::addLookRows(test::LookSet::Review); }

  void serviceCard() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    const QList<ServiceFacts> states{
        {true, true, ServiceOp::None, false, u"0.5.8"_s, u"0.5.8"_s},
        {true, true, ServiceOp::None, true, u"0.5.7"_s, u"0.5.8"_s},
        {false, true, ServiceOp::None, false, {}, u"0.5.8"_s},
        {false, false, ServiceOp::None, false, {}, u"0.5.8"_s},
        {false, false, ServiceOp::Installing, false, {}, u"0.5.8"_s},
    };
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPage(&m_world->controller(), &root);
    layout->addWidget(page);
    root.resize(560, 1000);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QWidget* card = cardOf(page, u"Служба Davad VPN"_s);
    QVERIFY(card);
    auto* button = card->findChild<QPushButton*>();
    auto* text = card->findChildren<QLabel*>(u"hint"_s).value(0);
    QVERIFY(button && text);

    // Each state is set on the card as refreshService would, and the card cut out.
    QList<QImage> cuts;
    for (const ServiceFacts& facts : states) {
      const ServiceCardText shown = serviceCardText(facts);
      text->setText(shown.text);
      button->setText(shown.button);
      button->setEnabled(!shown.busy);
      if (!shown.busy)
        button->setObjectName(shown.role);
      button->style()->unpolish(button);
      button->style()->polish(button);
      QCoreApplication::sendPostedEvents();
      const QRect area(card->mapTo(&root, QPoint(-8, -8)), card->size() + QSize(16, 16));
      QImage cut = test::capture(&root, 2.0).copy(QRect(area.topLeft() * 2, area.size() * 2));
      cut.setDevicePixelRatio(1.0);
      cuts.append(cut);
    }
    int height = 0;
    for (const QImage& cut : cuts)
      height += cut.height();
    QImage strip(cuts.first().width(), height, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
      QPainter p(&strip);
      int y = 0;
      for (const QImage& cut : cuts) {
        p.drawImage(0, y, cut);
        y += cut.height();
      }
    }
    test::savePng(strip, u"service-card-"_s + test::dataTag());
  }
};

DAVAD_UI_TEST_MAIN(SettingsLooksTest)
#include "tst_settingslooks.moc"
