#include "traytexts_p.h"

#include <algorithm>

#include "model/models.h"
#include "model/textcut.h"
#include "model/util_numbers.h"
#include "ui/widgets/country.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

constexpr qsizetype kTitleChars = 60;
constexpr qsizetype kToolTipTitleChars = 40;
constexpr qsizetype kToolTipChars = 120;
constexpr qsizetype kMenuNameChars = 40;
constexpr qsizetype kMenuEntries = 10;
constexpr int kUnmeasured = 1000000;

// The name without its leading flag, or the whole name when only a flag is there.
QString nameWithoutFlag(const QString& name) {
  QString rest;
  countryCode(name, &rest);
  return rest.isEmpty() ? name : rest;
}

QString twoDigits(qint64 value) {
  return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

}  // namespace

QString trayServerTitle(const Profile* profile) {
  if (!profile)
    return {};
  return cutText(nameWithoutFlag(profile->name).simplified(), kTitleChars);
}

QString trayToolTip(ConnStatus status, bool reconnectPending, const QString& title, qint64 downRate,
                    qint64 upRate, qint64 uptimeSeconds) {
  const QString prefix = u"Davad VPN — "_s;
  QString tip;
  switch (status) {
    case ConnStatus::Disconnected:
      tip = prefix + u"не подключено"_s;
      break;
    case ConnStatus::Connecting:
      tip = prefix + (reconnectPending ? u"переподключение…"_s : u"подключение…"_s);
      break;
    case ConnStatus::Disconnecting:
      tip = prefix + u"отключение…"_s;
      break;
    case ConnStatus::Error:
      tip = prefix + u"ошибка подключения"_s;
      break;
    case ConnStatus::Connected: {
      const qint64 seconds = qMax<qint64>(uptimeSeconds, 0);
      tip = cutText(title, kToolTipTitleChars) +
            u"\n↓ %1/с   ↑ %2/с"_s.arg(formatBytes(static_cast<double>(downRate)),
                                       formatBytes(static_cast<double>(upRate))) +
            u"\nПодключено %1:%2:%3"_s.arg(twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60),
                                           twoDigits(seconds % 60));
      break;
    }
  }
  return cutText(tip, kToolTipChars);
}

QList<TrayServerEntry> trayServerEntries(const QList<Profile>& profiles, const QString& selectedId,
                                         const QHash<QString, int>& latency) {
  const auto key = [&](const Profile* profile) {
    if (profile->id == selectedId)
      return -1;
    const int ms = latency.value(profile->id, davad::latency::none);
    return ms >= 0 ? ms : kUnmeasured;
  };
  QList<const Profile*> order;
  order.reserve(profiles.size());
  for (const Profile& profile : profiles)
    order.append(&profile);
  std::stable_sort(order.begin(), order.end(),
                   [&](const Profile* a, const Profile* b) { return key(a) < key(b); });

  QList<TrayServerEntry> entries;
  for (const Profile* profile : order.first(qMin(order.size(), kMenuEntries))) {
    // Cut before doubling "&", so the cut never splits an escaped pair.
    QString text = cutText(nameWithoutFlag(profile->name), kMenuNameChars).replace(u'&', u"&&"_s);
    const int ms = latency.value(profile->id, davad::latency::none);
    if (ms >= 0)
      text += u"   %1 мс"_s.arg(ms);
    entries.append({profile->id, text, profile->id == selectedId});
  }
  return entries;
}

}  // namespace davad::ui
