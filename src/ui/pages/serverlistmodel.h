#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include "ui/pages/serverlistrows.h"

namespace davad {
class AppController;
}

namespace davad::ui {

// The rows behind the server list: group headers and servers, narrowed by a
// search text and optionally ordered by latency. A row holds only an id; the
// painter looks everything else up in the controller.
class ServerListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using Row = ServerListRow;

  // GroupSizeRole: on a header row, all the group's servers, whatever the search text.
  enum Role : int {
    HeaderRole = Qt::UserRole + 1,
    IdRole = Qt::UserRole + 2,
    GroupSizeRole = Qt::UserRole + 3
  };

  explicit ServerListModel(AppController* controller, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Resets only when the rows really change; otherwise repaints them all,
  // so a view keeps its scroll position and selection.
  void rebuild();
  void setFilter(const QString& text);
  void setSortByLatency(bool on);
  // Repaints the server's row, if it is listed.
  void refreshRow(const QString& profileId);

  // The rows in list order; while a rebuild announces its reset, still the old ones.
  const QList<Row>& rows() const { return m_rows; }
  // The row of a listed server, or -1.
  int rowOf(const QString& profileId) const { return m_rowOfProfile.value(profileId, -1); }

 private:
  void repaintAll();

  AppController* m_controller;
  QList<Row> m_rows;
  QHash<QString, int> m_rowOfProfile;
  QHash<QString, int> m_groupSizes;  // by group id, counted when the profiles change
  QString m_filter;
  bool m_sortByLatency = false;
};

}  // namespace davad::ui
