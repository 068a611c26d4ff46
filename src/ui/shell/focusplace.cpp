#include "ui/shell/focusplace.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace davad::ui {

namespace {

bool sameKind(const QObject* a, const WidgetStep& step) {
  return a->isWidgetType() && step.className == a->metaObject()->className() &&
         step.objectName == a->objectName();
}

// Waits for the window of a widget to become active, then focuses the widget, once.
class FocusOnActivation : public QObject {
 public:
  explicit FocusOnActivation(QWidget* widget) : QObject(widget->window()), m_widget(widget) {
    widget->window()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Before the toolkit hands the active window's focus on: a focus set now
    // keeps its reason, as the toolkit leaves a focused widget alone.
    if (watched == parent() && event->type() == QEvent::WindowActivate) {
      if (m_widget)
        m_widget->setFocus(Qt::TabFocusReason);
      deleteLater();
      watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> m_widget;
};

}  // namespace

WidgetPath widgetPath(const QWidget* root, const QWidget* widget) {
  WidgetPath path;
  for (const QWidget* at = widget; at && at != root; at = at->parentWidget()) {
    const QWidget* parent = at->parentWidget();
    if (!parent)
      return {};
    WidgetStep step{at->metaObject()->className(), at->objectName(), 0};
    for (const QObject* sibling : parent->children()) {
      if (sibling == at)
        break;
      if (sameKind(sibling, step))
        ++step.rank;
    }
    path.prepend(step);
  }
  return path;
}

QWidget* widgetAt(QWidget* root, const WidgetPath& path) {
  if (path.isEmpty())
    return nullptr;
  QWidget* at = root;
  for (const WidgetStep& step : path) {
    QWidget* next = nullptr;
    int rank = 0;
    for (QObject* child : at->children()) {
      if (sameKind(child, step) && rank++ == step.rank) {
        next = static_cast<QWidget*>(child);
        break;
      }
    }
    if (!next)
      return nullptr;
    at = next;
  }
  return at;
}

void focusWhenActive(QWidget* widget) {
  if (widget->isActiveWindow())
    widget->setFocus(Qt::TabFocusReason);
  else
    new FocusOnActivation(widget);
}

}  // namespace davad::ui
