#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace davad::ui {

// An on/off toggle with a sliding knob, 44 x 26.
class Switch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit Switch(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // Slides the knob to on or off; a hidden switch jumps there.
  void animateTo(bool on);
  // Knob position: 0 off, 1 on, in between while sliding.
  double position() const { return m_position; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  void paintGlassLook(QPainter& p, const QRectF& track);
  void paintPlainLook(QPainter& p, const QRectF& track);

  QVariantAnimation* m_animation;
  double m_position = 0;
};

}  // namespace davad::ui
