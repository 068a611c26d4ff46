#include "ui/widgets/focusoutline.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "ui/theme/colors.h"

namespace davad::ui {

namespace {

const char kOwnFocus[] = "drawsOwnFocus";
constexpr int kOutset = 3;
constexpr double kMaxRadius = 12;

// Whether `widget` is the viewport of a scroll area: what lies inside it
// scrolls, so an outline for something inside stays inside too.
bool isViewport(const QWidget* widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget;
}

// The outline itself: a child of an ancestor of the focused control, laid
// just around the control and above its siblings, deaf to the mouse.
class Outline : public QWidget {
 public:
  explicit Outline(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("focusOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

  // `target` is the control's rectangle in the parent; where the parent has
  // no room around it, the outline runs along the inside of the parent's edge.
  void follow(const QRect& target) {
    m_targetHeight = target.height();
    setGeometry(target.adjusted(-kOutset, -kOutset, kOutset, kOutset) & parentWidget()->rect());
    raise();
    show();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(focusPen());
    p.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = std::min(kMaxRadius, m_targetHeight / 2.0) + kOutset - 1.5;
    p.drawRoundedRect(ring, radius, radius);
  }

 private:
  int m_targetHeight = 0;
};

// Moves the one outline to whichever control has the focus.
class FocusTracker : public QObject {
 public:
  explicit FocusTracker(QApplication& app) : QObject(&app) {
    setObjectName(QStringLiteral("focusTracker"));
    connect(&app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { track(now); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
      case QEvent::DynamicPropertyChange:
        if (m_watched.contains(watched))
          place();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void track(QWidget* focused) {
    m_target = outlined(focused);
    place();
  }

  // The control that shows the focus of `widget`: the control whose focus
  // proxy it is (a spin box for its text field; not a container that only
  // hands the focus on, as a button box to its default button), unless it
  // draws its own.
  static QWidget* outlined(QWidget* widget) {
    while (widget && widget->parentWidget() && widget->parentWidget()->focusProxy() == widget &&
           (widget->parentWidget()->focusPolicy() & Qt::TabFocus))
      widget = widget->parentWidget();
    if (!widget || widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus) || showsOwnFocus(widget) ||
        widget->window()->windowType() == Qt::Popup)
      return nullptr;
    return widget;
  }

  void watch(const QList<QWidget*>& widgets) {
    for (const QPointer<QObject>& old : std::as_const(m_watched))
      if (old)
        old->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* widget : widgets) {
      widget->installEventFilter(this);
      m_watched.append(widget);
    }
  }

  void place() {
    if (!m_target || !m_target->isVisible() || showsOwnFocus(m_target)) {
      watch(m_target ? QList<QWidget*>{m_target} : QList<QWidget*>{});
      if (m_outline)
        m_outline->hide();
      return;
    }
    // The nearest ancestor with room around the control, not beyond a
    // scroll area's viewport nor the window; the widgets between them move
    // the control too.
    QList<QWidget*> moving{m_target};
    QWidget* host = m_target->parentWidget();
    QRect box = m_target->geometry();
    while (!host->rect().contains(box.adjusted(-kOutset, -kOutset, kOutset, kOutset)) && !host->isWindow() &&
           !isViewport(host)) {
      moving.append(host);
      box.translate(host->pos());
      host = host->parentWidget();
    }
    watch(moving);
    if (!m_outline)
      m_outline = new Outline(host);
    else if (m_outline->parentWidget() != host)
      m_outline->setParent(host);
    m_outline->follow(box);
  }

  QPointer<QWidget> m_target;
  QList<QPointer<QObject>> m_watched;
  QPointer<Outline> m_outline;
};

}  // namespace

QPen focusPen() {
  QColor accent = theme::green;
  accent.setAlpha(170);
  return QPen(accent, 1.5, Qt::DashLine);
}

void drawsOwnFocus(QWidget* widget) {
  widget->setProperty(kOwnFocus, true);
}

bool showsOwnFocus(const QWidget* widget) {
  return widget->property(kOwnFocus).toBool();
}

void installFocusOutline(QApplication& app) {
  if (!app.findChild<QObject*>(QStringLiteral("focusTracker"), Qt::FindDirectChildrenOnly))
    new FocusTracker(app);
}

}  // namespace davad::ui
