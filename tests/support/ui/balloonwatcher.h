#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace davad::test {

// Records every tray balloon shown while it lives. Without a desktop
// notification service Qt draws a balloon itself, as a top-level widget with
// a bold title label and a message label; the watcher reads both when the
// widget is first shown.
class BalloonWatcher : public QObject {
  Q_OBJECT

 public:
  struct Balloon {
    QString title;
    QString text;
    bool operator==(const Balloon&) const = default;
  };

  BalloonWatcher();
  ~BalloonWatcher() override;

  const QList<Balloon>& balloons() const { return m_balloons; }
  // Each balloon as "title | text", for readable comparisons.
  QStringList lines() const;
  void clear() { m_balloons.clear(); }
  // The balloon widget shown last, while it is open.
  QWidget* lastWidget() const { return m_lastWidget; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<Balloon> m_balloons;
  QPointer<QWidget> m_lastWidget;
};

}  // namespace davad::test
