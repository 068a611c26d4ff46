#include "ui/pages/serverdelegate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include "app/appcontroller.h"
#include "ui/pages/serverlistmodel.h"

namespace davad::ui {

namespace {

constexpr qint64 kMinute = 60000;
constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 86400000;

bool balancesItself(const Profile& profile) {
  if (!profile.custom || profile.custom->core != CoreKind::Xray || profile.custom->kind != u"config")
    return false;
  const QJsonObject& config = profile.custom->json;
  return !config.value(u"routing").toObject().value(u"balancers").toArray().isEmpty() ||
         config.contains(u"observatory") || config.contains(u"burstObservatory");
}

double pixelRatio(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->devicePixelRatioF() : 1.0;
}

}  // namespace

QString serverSubtitle(const Profile& profile) {
  if (balancesItself(profile))
    return QStringLiteral("Автовыбор лучшего сервера");
  const bool quic = profile.protocol == proto::hysteria2 || profile.protocol == proto::hysteria ||
                    profile.protocol == proto::tuic;
  QStringList kept;
  const QString separator = QStringLiteral(" · ");
  for (const QString& part : profile.summary().split(separator)) {
    if (part == u"JSON" || (quic && part == u"TLS") || kept.contains(part, Qt::CaseInsensitive))
      continue;
    kept.append(part);
  }
  return kept.join(separator);
}

QString timeAgo(qint64 momentMs) {
  return timeAgo(momentMs, QDateTime::currentMSecsSinceEpoch());
}

QString timeAgo(qint64 momentMs, qint64 nowMs) {
  const qint64 ago = nowMs - momentMs;
  if (ago < kMinute)
    return QStringLiteral("только что");
  if (ago < kHour)
    return QStringLiteral("%1 мин назад").arg(ago / kMinute);
  if (ago < kDay)
    return QStringLiteral("%1 ч назад").arg(ago / kHour);
  if (ago < 2 * kDay)
    return QStringLiteral("вчера");
  return QDateTime::fromMSecsSinceEpoch(momentMs).toString(QStringLiteral("dd.MM.yyyy"));
}

GroupHeader groupHeader(const Subscription* subscription, int count, qint64 nowMs) {
  GroupHeader header;
  const QString servers = QStringLiteral("%1 серв.").arg(count);
  if (!subscription) {
    header.title = QStringLiteral("Свои серверы");
    header.status = servers;
    return header;
  }
  header.title = subscription->name;
  header.menu = true;
  if (subscription->lastError) {
    header.status = *subscription->lastError;
    header.error = true;
  } else if (subscription->updatedAt) {
    header.status = servers + QStringLiteral(" · обновлено ") + timeAgo(*subscription->updatedAt, nowMs);
  } else {
    header.status = QStringLiteral("загрузка…");
  }
  return header;
}

ServerDelegate::ServerDelegate(const AppController* controller, QObject* parent)
    : QStyledItemDelegate(parent), m_controller(controller) {}

void ServerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QString id = index.data(ServerListModel::IdRole).toString();
  if (index.data(ServerListModel::HeaderRole).toBool())
    paintHeader(painter, option, id, index.data(ServerListModel::GroupSizeRole).toInt());
  else
    paintServer(painter, option, id);
  if (option.state.testFlag(QStyle::State_HasFocus))
    paintRowFocus(painter, option.rect);
  painter->restore();
}

QSize ServerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  return index.data(ServerListModel::HeaderRole).toBool() ? QSize(100, 54) : QSize(100, 60);
}

void ServerDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QString& id,
                                 int count) const {
  const AppController& controller = *m_controller;
  GroupHeader header =
      groupHeader(controller.subscriptionById(id), count, QDateTime::currentMSecsSinceEpoch());
  header.hovered = option.state.testFlag(QStyle::State_MouseOver);
  paintGroupHeader(painter, option.rect, header, pixelRatio(option));
}

void ServerDelegate::paintServer(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QString& id) const {
  const AppController& controller = *m_controller;
  const Profile* profile = controller.profileById(id);
  if (!profile)
    return;
  ServerCard card;
  card.name = profile->name;
  card.subtitle = serverSubtitle(*profile);
  card.latency = controller.latency().value(id, latency::none);
  card.selected = id == controller.selectedId();
  card.connected = id == controller.activeProfileId() && controller.status() == ConnStatus::Connected;
  card.hovered = option.state.testFlag(QStyle::State_MouseOver);
  paintServerCard(painter, option.rect, card, pixelRatio(option));
}

}  // namespace davad::ui
