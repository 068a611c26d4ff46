#pragma once

#include <QString>
#include <QStyledItemDelegate>

#include "model/models.h"
#include "ui/pages/serverrowpaint.h"

namespace davad {
class AppController;
}

// The server list's painter and the texts it shares with other views.
namespace davad::ui {

// The one-line subtitle of a server: "Автовыбор лучшего сервера" for a whole
// Xray configuration that balances or observes, else its summary without
// "JSON", without "TLS" for QUIC-based protocols and without repeats.
QString serverSubtitle(const Profile& profile);

// How long ago a moment (ms since the epoch) was, in words; a date from the
// day before yesterday on.
QString timeAgo(qint64 momentMs);
QString timeAgo(qint64 momentMs, qint64 nowMs);

// The header of a group: a subscription, or the own group when null, with
// the group's full server count.
GroupHeader groupHeader(const Subscription* subscription, int count, qint64 nowMs);

// Paints the server list's rows: group headers and server cards, looked up
// in the controller at paint time, so a repaint always shows the current state;
// a header's server count comes from the model.
class ServerDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  ServerDelegate(const AppController* controller, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // `count` is the group's server count the model keeps.
  void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QString& id, int count) const;
  void paintServer(QPainter* painter, const QStyleOptionViewItem& option, const QString& id) const;

  const AppController* m_controller;
};

}  // namespace davad::ui
