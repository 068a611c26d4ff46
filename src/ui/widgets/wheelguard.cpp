#include "ui/widgets/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

namespace davad::ui {

namespace {

// The viewport of the nearest scroll area around the control, or null.
QWidget* scrollingViewport(const QWidget* control) {
  for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
      return area->viewport();
  }
  return nullptr;
}

class WheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel)
      return false;
    auto* control = static_cast<QWidget*>(watched);
    if (qobject_cast<QAbstractSpinBox*>(control) && control->hasFocus())
      return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* viewport = scrollingViewport(control);
    if (!viewport) {
      // Not handled here: the toolkit offers it to the parents.
      wheel->ignore();
      return true;
    }
    QWheelEvent forwarded(control->mapTo(viewport, wheel->position()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                          wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
    wheel->setAccepted(forwarded.isAccepted());
    return true;
  }
};

}  // namespace

void guardWheel(QWidget* control) {
  // One filter serves every guarded control of the application.
  static QPointer<WheelGuard> guard;
  if (!guard)
    guard = new WheelGuard(qApp);
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(guard);
}

}  // namespace davad::ui
