#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace davad::test {

// On the next turn, the open popup menu's entries; `before` runs first
// (it may change the controller under the open menu), then the entry
// `choice` is chosen as a user would, or the menu is closed without a choice.
// A QObject so that a pending turn dies with the driver.
struct MenuDriver : QObject {
  QStringList entries;
  bool opened = false;

  void next(const QString& choice, std::function<void()> before = {}) {
    QTimer::singleShot(0, this, [this, choice, before] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu)
        return;
      opened = true;
      entries.clear();
      for (QAction* action : menu->actions())
        if (!action->isSeparator())
          entries.append(action->text());
      if (before)
        before();
      for (QAction* action : menu->actions()) {
        if (action->text() == choice) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      }
      menu->close();
    });
  }
};

}  // namespace davad::test
