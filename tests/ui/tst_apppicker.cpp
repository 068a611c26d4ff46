#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

#include "capture.h"
#include "looks.h"
#include "platform/os/simcontrol.h"
#include "ui/pages/appicon.h"
#include "ui/pages/apppicker_p.h"
#include "ui/theme/colors.h"
#include "ui/theme/icons.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

using Picked = QList<QPair<QString, QString>>;

void running(const std::vector<std::pair<std::wstring, std::wstring>>& nameAndTitle) {
  std::vector<os::sim::SimProcess> table;
  std::uint32_t pid = 100;
  for (const auto& [name, title] : nameAndTitle)
    table.push_back({++pid, name, L"/opt/" + name, title});
  os::sim::setProcessTable(table);
}

void click(QListWidget* list, int row, bool onIndicator = false) {
  const QRect rect = list->visualItemRect(list->item(row));
  const QPoint at = onIndicator ? QPoint(rect.left() + 10, rect.center().y()) : rect.center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The picker shown and active, the keyboard in its search field, as a user
// who opened it finds it.
void openForKeys(AppPickerDialog& picker) {
  picker.show();
  picker.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&picker));
  picker.findChild<QLineEdit*>(u"search"_s)->setFocus(Qt::OtherFocusReason);
}

// Moves the focus with Tab or Shift+Tab and checks where it went.
void tabTo(QWidget* expected, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
  QCOMPARE(QApplication::focusWidget(), expected);
}

// The programs the list shows, top to bottom.
QStringList listed(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row)
    names.append(list->item(row)->data(Qt::UserRole).toString());
  return names;
}

bool sameImage(const QPixmap& a, const QPixmap& b) {
  return a.toImage().convertToFormat(QImage::Format_ARGB32) ==
         b.toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class AppPickerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void nothingToOffer() {
    running({{L"Telegram.exe", L"Чаты"}});
    AppPickerDialog picker({u"telegram.exe"_s}, nullptr);
    auto* list = picker.findChild<QListWidget*>();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), u"Подходящих приложений не найдено"_s);
    QVERIFY(!(list->item(0)->flags() & Qt::ItemIsUserCheckable));
    picker.show();
    click(list, 0);
    QVERIFY(picker.checked().isEmpty());
  }

  void clicksToggleAndSearchKeepsChecks() {
    running({{L"chrome.exe", L"Новости"}, {L"steam.exe", L""}, {L"code.exe", L"main.cpp"}});
    AppPickerDialog picker({}, nullptr);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto* list = picker.findChild<QListWidget*>();
    // Programs with a window first.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), u"chrome.exe"_s);
    QCOMPARE(list->item(0)->data(Qt::UserRole + 1).toString(), u"/opt/chrome.exe"_s);

    click(list, 0);
    click(list, 2, true);
    QCOMPARE(picker.checked(),
             (Picked{{u"chrome.exe"_s, u"/opt/chrome.exe"_s}, {u"steam.exe"_s, u"/opt/steam.exe"_s}}));
    click(list, 2);
    QCOMPARE(picker.checked(), (Picked{{u"chrome.exe"_s, u"/opt/chrome.exe"_s}}));

    auto* search = picker.findChild<QLineEdit*>(u"search"_s);
    search->setText(u"  НОВОСТИ "_s);
    QCOMPARE(listed(list), QStringList{u"chrome.exe"_s});
    search->setText(u"steam"_s);
    QCOMPARE(listed(list), QStringList{u"steam.exe"_s});
    QCOMPARE(picker.checked(), (Picked{{u"chrome.exe"_s, u"/opt/chrome.exe"_s}}));
    search->clear();
    QCOMPARE(listed(list), (QStringList{u"chrome.exe"_s, u"code.exe"_s, u"steam.exe"_s}));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
  }

  // Type in the list to make a row current, then search for something
  // else: Space in the list ticks only a row that is shown, and none when
  // the search leaves no row.
  void spaceTicksOnlyAShownRow_data() {
    QTest::addColumn<bool>("steamTicked");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("filter hides the current row")
        << false << u"zo"_s << u"Zoom.exe"_s << QStringList{u"Zoom.exe"_s};
    QTest::newRow("hidden current row was ticked")
        << true << u"zo"_s << u"Zoom.exe"_s << QStringList{u"steam.exe"_s, u"Zoom.exe"_s};
    QTest::newRow("nothing matches") << true << u"xyz"_s << QString() << QStringList{u"steam.exe"_s};
    QTest::newRow("current row still shown")
        << false << u"ste"_s << u"steam.exe"_s << QStringList{u"steam.exe"_s};
  }

  void spaceTicksOnlyAShownRow() {
    QFETCH(bool, steamTicked);
    QFETCH(QString, query);
    QFETCH(QString, current);
    QFETCH(QStringList, ticked);
    running({{L"chrome.exe", L"Новости"},
             {L"steam.exe", L"Магазин"},
             {L"Zoom.exe", L"Встреча"},
             {L"code.exe", L"main.cpp"}});
    AppPickerDialog picker({}, nullptr);
    openForKeys(picker);
    auto* search = picker.findChild<QLineEdit*>(u"search"_s);
    auto* list = picker.findChild<QListWidget*>();

    tabTo(list);
    QTest::keyClicks(list, u"st"_s);
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), u"steam.exe"_s);
    if (steamTicked)
      QTest::keyClick(list, Qt::Key_Space);
    tabTo(search, Qt::ShiftModifier);
    QTest::keyClicks(search, query);
    // A list that shows no row is no stop of Tab: its focus could not be seen.
    QTest::keyClick(search, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget() == list, !current.isEmpty());
    QListWidgetItem* marked = list->currentItem();
    QCOMPARE(marked ? marked->data(Qt::UserRole).toString() : QString(), current);
    QVERIFY(!marked || !marked->isHidden());
    QTest::keyClick(list, Qt::Key_Space);

    QStringList names;
    for (const auto& [name, path] : picker.checked())
      names.append(name);
    QCOMPARE(names, ticked);
  }

  // A search, then the keys that jump: whatever the key, the marked row is
  // one the search shows, and Space and «Добавить» take that row alone.
  void keysStayOnShownRows_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("marked");
    QTest::newRow("End") << u"te"_s << QList<int>{Qt::Key_End} << u"zotero.exe"_s;
    QTest::newRow("Home after PageDown")
        << u"te"_s << QList<int>{Qt::Key_PageDown, Qt::Key_Home} << u"steam.exe"_s;
    QTest::newRow("letter of a hidden row") << u"te"_s << QList<int>{Qt::Key_W} << u"steam.exe"_s;
    QTest::newRow("letter of hidden rows only") << u"zo"_s << QList<int>{Qt::Key_S} << u"zotero.exe"_s;
  }

  void keysStayOnShownRows() {
    QFETCH(QString, query);
    QFETCH(QList<int>, keys);
    QFETCH(QString, marked);
    // Programs without a window come last: a hidden row ends the list.
    running({{L"code.exe", L"main.cpp"},
             {L"signal.exe", L"Сообщения"},
             {L"steam.exe", L"Магазин"},
             {L"telegram.exe", L"Чаты"},
             {L"zotero.exe", L"Статьи"},
             {L"whatsapp.exe", L""},
             {L"yandex.exe", L""}});
    AppPickerDialog picker({}, nullptr);
    openForKeys(picker);
    auto* list = picker.findChild<QListWidget*>();
    QTest::keyClicks(QApplication::focusWidget(), query);
    tabTo(list);
    for (const int key : keys)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QListWidgetItem* current = list->currentItem();
    QVERIFY(current);
    QCOMPARE(current->data(Qt::UserRole).toString(), marked);
    QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(current)));

    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.checked(), (Picked{{marked, u"/opt/"_s + marked}}));
  }

  // The current row far down, a search, then the search cleared: back in
  // the list, the marked row is in sight.
  void currentRowInSightAfterSearchIsCleared() {
    std::vector<std::pair<std::wstring, std::wstring>> many;
    for (int i = 1; i <= 40; ++i)
      many.emplace_back((i < 10 ? L"app0" : L"app") + std::to_wstring(i) + L".exe", L"Окно");
    running(many);
    AppPickerDialog picker({}, nullptr);
    openForKeys(picker);
    auto* search = picker.findChild<QLineEdit*>(u"search"_s);
    auto* list = picker.findChild<QListWidget*>();

    tabTo(list);
    QTest::keyClick(list, Qt::Key_End);
    QListWidgetItem* last = list->currentItem();
    QCOMPARE(last->data(Qt::UserRole).toString(), u"app40.exe"_s);
    tabTo(search, Qt::ShiftModifier);
    QTest::keyClicks(search, u"app4"_s);
    // The one row left fits: the list lays itself out anew, as it does
    // between the keys a person types.
    QTRY_COMPARE(list->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    QVERIFY(search->text().isEmpty());
    tabTo(list);
    QCOMPARE(list->currentItem(), last);
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualItemRect(last)));
  }

  // A row longer than the list ends in "…" at a whole character, the full
  // text at hand in its tooltip; rows that fit are shown whole.
  void longRowsEndInAnEllipsis_data() { test::addLookRows(test::LookSet::Review); }

  void longRowsEndInAnEllipsis() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    running({{L"SomeVeryLongProgramNameOfAnEditor.exe", L"Документ без названия — редактор текстов и кода"},
             {L"code.exe", L"main.cpp"}});
    AppPickerDialog picker({}, nullptr);
    openForKeys(picker);
    auto* list = picker.findChild<QListWidget*>();
    tabTo(list);
    const bool longFirst = list->item(0)->data(Qt::UserRole).toString().startsWith(u"Some"_s);
    QListWidgetItem* longRow = list->item(longFirst ? 0 : 1);
    QListWidgetItem* shortRow = list->item(longFirst ? 1 : 0);
    const QString full = u"SomeVeryLongProgramNameOfAnEditor.exe — "_s +
                         u"Документ без названия — редактор текстов и кода"_s.left(40);
    QCOMPARE(longRow->toolTip(), full);
    QVERIFY(longRow->text().endsWith(u'…'));
    QVERIFY(full.startsWith(longRow->text().chopped(1)));
    QCOMPARE(shortRow->text(), u"code.exe — main.cpp"_s);
    QVERIFY(shortRow->toolTip().isEmpty());
    test::savePng(test::capture(&picker, 2.0), u"app-picker-"_s + test::dataTag());
    // Wider, the long row shows more of itself.
    const qsizetype shown = longRow->text().size();
    picker.resize(900, 520);
    QTRY_VERIFY(longRow->text().size() > shown);
    // Narrower again while the search hides it: back, it is cut anew.
    auto* search = picker.findChild<QLineEdit*>(u"search"_s);
    search->setText(u"code"_s);
    picker.resize(400, 520);
    QTRY_VERIFY(list->viewport()->width() < 400);
    search->clear();
    QCOMPARE(longRow->text().size(), shown);
    test::resetLook();
  }

  void iconFallsBackWithoutItsFile() {
    const QPixmap fallback = theme::icon(u"apps"_s, 20, theme::muted, 2.0);
    QVERIFY(sameImage(appIcon(u"never-picked.exe"_s, 28), fallback));

    const QString path = QDir(qEnvironmentVariable("DAVAD_DATA_DIR")).filePath(u"Gone.exe"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    rememberPath(u"Gone.exe"_s, path);
    QCOMPARE(rememberedPath(u"gone.EXE"_s), path);
    QVERIFY(QFile::remove(path));
    QVERIFY(sameImage(appIcon(u"Gone.exe"_s, 28), fallback));
  }
};

DAVAD_UI_TEST_MAIN(AppPickerTest)
#include "tst_apppicker.moc"
