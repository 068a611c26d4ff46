#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "capture.h"
#include "dialoganswerer.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace Qt::Literals::StringLiterals;

// The widget-test helpers other suites rely on.
class TestSupportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void answersModalDialogs() {
    {
      davad::test::DialogAnswerer answerer(QMessageBox::No);
      QCOMPARE(QMessageBox::question(nullptr, u"Удаление"_s, u"Удалить сервер?"_s), QMessageBox::No);
      QCOMPARE(answerer.answered(), 1);
      QCOMPARE(answerer.lastText(), u"Удалить сервер?"_s);
    }
    davad::test::DialogAnswerer answerer(QDialog::Accepted);
    QDialog dialog;
    dialog.setWindowTitle(u"Добавить"_s);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.lastTitle(), u"Добавить"_s);
  }

  void findsByNameAndCaptures() {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* button = new QPushButton(u"OK"_s);
    button->setObjectName(u"primary"_s);
    layout->addWidget(button);
    root.resize(120, 60);
    QCOMPARE(davad::test::findNamed<QPushButton>(&root, u"primary"_s), button);
    QCOMPARE(davad::test::capture(&root, 1.5).size(), QSize(180, 90));
  }
};

DAVAD_UI_TEST_MAIN(TestSupportTest)
#include "tst_testsupport.moc"
