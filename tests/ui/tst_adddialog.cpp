#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "ui/pages/adddialog.h"
#include "ui/theme/colors.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

QPushButton* button(const QWidget& root, const QString& text) {
  for (QPushButton* b : root.findChildren<QPushButton*>())
    if (b->text() == text)
      return b;
  return nullptr;
}

}  // namespace

class AddDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void warningShowsOnlyWithText() {
    AddDialog dialog;
    dialog.show();
    auto* warning = test::findNamed<QLabel>(&dialog, u"warning"_s);
    QVERIFY(!warning->isVisible());
    dialog.setWarning(u"Ссылка пришла извне"_s);
    QVERIFY(warning->isVisible());
    QVERIFY(warning->styleSheet().contains(theme::warn.name()));
    dialog.setWarning({});
    QVERIFY(!warning->isVisible());
  }

  void pasteReplacesTheWholeText() {
    AddDialog dialog;
    dialog.setText(u"vless://old"_s);
    QGuiApplication::clipboard()->setText(u"\n  trojan://new \n"_s);
    button(dialog, u"Вставить из буфера"_s)->click();
    QCOMPARE(dialog.findChild<QPlainTextEdit*>()->toPlainText(), u"trojan://new"_s);
    QGuiApplication::clipboard()->setText(u"   "_s);
    button(dialog, u"Вставить из буфера"_s)->click();
    QCOMPARE(dialog.findChild<QPlainTextEdit*>()->toPlainText(), QString());
  }

  void buttonsAndText() {
    AddDialog dialog;
    dialog.setText(u"\n\nss://a\nss://b\n  "_s);
    QCOMPARE(dialog.text(), u"ss://a\nss://b"_s);
    QVERIFY(dialog.findChild<QPlainTextEdit*>()->tabChangesFocus());
    QVERIFY(button(dialog, u"Добавить"_s)->isDefault());
    button(dialog, u"Добавить"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    button(dialog, u"Отмена"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }
};

DAVAD_UI_TEST_MAIN(AddDialogTest)
#include "tst_adddialog.moc"
