#include "ui/pages/serverlistmodel.h"

#include "app/appcontroller.h"

namespace davad::ui {

ServerListModel::ServerListModel(AppController* controller, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller) {
  connect(m_controller, &AppController::profilesChanged, this, &ServerListModel::rebuild);
  connect(m_controller, &AppController::subscriptionsChanged, this, &ServerListModel::rebuild);
  connect(m_controller, &AppController::latencyChanged, this, &ServerListModel::refreshRow);
  // The connected mark and the row colours follow the connection.
  connect(m_controller, &AppController::connectionChanged, this, &ServerListModel::repaintAll);
  rebuild();
}

int ServerListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
    return {};
  const Row& row = m_rows.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (row.header) {
        const Subscription* s = m_controller->subscriptionById(row.id);
        return s ? s->name : QStringLiteral("Свои серверы");
      } else {
        const Profile* p = m_controller->profileById(row.id);
        return p ? p->name : QString();
      }
    case HeaderRole:
      return row.header;
    case IdRole:
      return row.id;
    case GroupSizeRole:
      return row.header ? m_groupSizes.value(row.id) : QVariant();
    default:
      return {};
  }
}

void ServerListModel::rebuild() {
  m_groupSizes.clear();
  for (const Profile& profile : m_controller->profiles())
    ++m_groupSizes[profile.groupId];
  QList<Row> rows = serverListRows(m_controller->profiles(), m_controller->subscriptions(),
                                   m_controller->latency(), m_filter, m_sortByLatency);
  if (rows == m_rows) {
    repaintAll();
    return;
  }
  QHash<QString, int> rowOfProfile;
  rowOfProfile.reserve(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i)
    if (!rows.at(i).header)
      rowOfProfile.insert(rows.at(i).id, static_cast<int>(i));
  beginResetModel();
  m_rows = std::move(rows);
  m_rowOfProfile = std::move(rowOfProfile);
  endResetModel();
}

void ServerListModel::setFilter(const QString& text) {
  const QString filter = serverFilterText(text);
  if (filter == m_filter)
    return;
  m_filter = filter;
  rebuild();
}

void ServerListModel::setSortByLatency(bool on) {
  if (on == m_sortByLatency)
    return;
  m_sortByLatency = on;
  rebuild();
}

void ServerListModel::refreshRow(const QString& profileId) {
  const auto it = m_rowOfProfile.constFind(profileId);
  if (it == m_rowOfProfile.cend())
    return;
  const QModelIndex changed = index(*it);
  Q_EMIT dataChanged(changed, changed);
}

void ServerListModel::repaintAll() {
  if (m_rows.isEmpty())
    return;
  Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
}

}  // namespace davad::ui
