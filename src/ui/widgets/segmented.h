#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace davad::ui {

// A row of mutually exclusive labelled segments.
class Segmented : public QWidget {
  Q_OBJECT

 public:
  explicit Segmented(const QStringList& labels, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int current() const { return m_current; }
  // Selects from code: never emits changed.
  void setCurrent(int index);

  // The label font for a segment: 13 px, else 12 or 11 when the label is
  // wider than `available`; 11 even when it still does not fit.
  static QFont labelFont(const QString& label, qreal available, bool selected);

 Q_SIGNALS:
  // A selection made by the user, with the mouse or an arrow key.
  void changed(int index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateAccessibleText();
  void select(int index);

  QStringList m_labels;
  int m_current = 0;
};

}  // namespace davad::ui
