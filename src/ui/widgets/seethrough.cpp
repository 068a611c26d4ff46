#include "ui/widgets/seethrough.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>

namespace davad::ui {

namespace {

class MenuPolisher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish) {
      if (auto* menu = qobject_cast<QMenu*>(watched);
          menu && !menu->testAttribute(Qt::WA_TranslucentBackground))
        makeSeeThrough(menu);
    }
    return false;
  }
};

}  // namespace

void makeSeeThrough(QWidget* popup) {
  popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  popup->setAttribute(Qt::WA_TranslucentBackground);
}

void installSeeThroughMenus(QApplication& app) {
  static QPointer<MenuPolisher> polisher;
  if (polisher)
    return;
  polisher = new MenuPolisher(&app);
  app.installEventFilter(polisher);
}

}  // namespace davad::ui
