#include "ui/widgets/currentrowmark.h"

#include <QAbstractItemView>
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

}  // namespace

void markCurrentRow(QAbstractItemView* view) {
  view->setItemDelegate(new CurrentRowDelegate(view));
  drawsOwnFocus(view);
}

}  // namespace davad::ui
