#include "balloonwatcher.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace davad::test {

BalloonWatcher::BalloonWatcher() {
  qApp->installEventFilter(this);
}

BalloonWatcher::~BalloonWatcher() {
  qApp->removeEventFilter(this);
}

QStringList BalloonWatcher::lines() const {
  QStringList lines;
  for (const Balloon& balloon : m_balloons)
    lines.append(balloon.title + QStringLiteral(" | ") + balloon.text);
  return lines;
}

bool BalloonWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() &&
      qstrcmp(watched->metaObject()->className(), "QBalloonTip") == 0) {
    auto* widget = static_cast<QWidget*>(watched);
    // Qt shows a balloon again after moving it along with its icon.
    if (widget->property("davadBalloonSeen").toBool())
      return QObject::eventFilter(watched, event);
    widget->setProperty("davadBalloonSeen", true);
    Balloon balloon;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
      if (label->text().isEmpty())
        continue;
      (label->font().bold() ? balloon.title : balloon.text) = label->text();
    }
    m_balloons.append(balloon);
    m_lastWidget = widget;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace davad::test
