#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace davad::ui {

// The tab bar at the bottom of the main window: a flat band with a top rule,
// or a floating glass capsule in the glass look.
class NavBar : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString icon;
    QString label;
  };

  explicit NavBar(const QList<Item>& items, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  int current() const { return m_current; }
  int hovered() const { return m_hovered; }
  // Selects from code: never emits changed.
  void setCurrent(int index);

  // Geometry of the plain band, the glass capsule and the cells of the current look.
  QRectF band() const;
  QRectF capsule() const;
  QList<QRectF> cells() const;
  // The cell under pos, or -1.
  int itemAt(QPointF pos) const;

 Q_SIGNALS:
  // A tab pressed by the user, also the current one.
  void changed(int index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintCell(QPainter& p, int index, const QRectF& cell, bool glass);

  QList<Item> m_items;
  int m_current = 0;
  int m_hovered = -1;
};

}  // namespace davad::ui
