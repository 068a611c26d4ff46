#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QString>

#include "app/connstatus.h"

class QTimer;
class QVariantAnimation;

namespace davad::ui {

// How the orb's tick should run: its interval, whether it runs, and whether a
// pulse in progress is to be dropped.
struct OrbTick {
  int interval = 66;
  bool run = false;
  bool endPulse = false;

  bool operator==(const OrbTick&) const = default;
};

// The tick for a status. `shown`: the window exists and is not minimised;
// `active`: it is the active window of the active application; `visible`: the
// button itself; `msConnected`: time since the connection came up, -1 unknown.
// The spinner runs whenever the button can be seen; the pulse only in the
// active window during the first 10 s of a connection.
OrbTick orbTick(ConnStatus status, bool shown, bool active, bool visible, qint64 msConnected);

// The glow level a status settles at.
double orbLevel(ConnStatus status);

// The pixmap-cache key of the orb's body.
QString orbCacheKey(ConnStatus status, double level, bool hovered, bool down, bool focusRing, double dpr);

// The large round connect button of the home page. It only shows a status;
// the page wires its clicks to the controller.
class ConnectButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ConnectButton(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  void setStatus(ConnStatus status);
  // Starts or stops the tick to suit the status, the window and the application.
  void syncAnimation();
  // The static body of the orb: halo, track ring, disc and power glyph.
  void paintBase(QPainter* p, QPointF centre, const QColor& colour, double level, bool isError);

  ConnStatus status() const { return m_status; }
  double level() const { return m_level; }
  double spinAngle() const { return m_spinAngle; }
  double pulsePhase() const { return m_pulsePhase; }
  bool focusFromKeyboard() const { return m_focusFromKeyboard; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void step();

  ConnStatus m_status = ConnStatus::Disconnected;
  QElapsedTimer m_connectedClock;
  QTimer* m_tick;
  QVariantAnimation* m_levelAnimation;
  double m_spinAngle = 0;
  double m_pulsePhase = 0;
  double m_level = 0;
  bool m_hovered = false;
  bool m_focusFromKeyboard = false;
};

}  // namespace davad::ui
