#include "ui/widgets/currentrowmark.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/widgets/focusoutline.h"

namespace davad::ui {

namespace {

// The rows' own corner radius in the style sheet, less the inset.
constexpr qreal kRadius = 7;

class CurrentRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, option, index);
    // The view sets this on its current row only, and only while it has the focus.
    if (!option.state.testFlag(QStyle::State_HasFocus))
      return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(focusPen());
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), kRadius, kRadius);
    p->restore();
  }
};

class CurrentRowInSight : public QObject {
 public:
  explicit CurrentRowInSight(QAbstractItemView* view) : QObject(view), m_view(view) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_view && event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Not for a click: the rows must stay where the pointer is. Queued,
      // since the view itself picks a first current row when it has none
      // only once this event reaches it.
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        QMetaObject::invokeMethod(this, &CurrentRowInSight::scroll, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void scroll() {
    if (m_view->currentIndex().isValid())
      m_view->scrollTo(m_view->currentIndex());
  }

  QAbstractItemView* m_view;
};

}  // namespace

void markCurrentRow(QAbstractItemView* view) {
  view->setItemDelegate(new CurrentRowDelegate(view));
  drawsOwnFocus(view);
  bringCurrentRowIntoSight(view);
}

void bringCurrentRowIntoSight(QAbstractItemView* view) {
  new CurrentRowInSight(view);
}

void takeFocusOnlyWithRows(QListView* view) {
  QAbstractItemModel* model = view->model();
  const auto follow = [view, model] {
    view->setFocusPolicy(model->rowCount(view->rootIndex()) > 0 ? Qt::StrongFocus : Qt::NoFocus);
  };
  QObject::connect(model, &QAbstractItemModel::modelReset, view, follow);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, view, follow);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, follow);
  follow();
}

}  // namespace davad::ui
