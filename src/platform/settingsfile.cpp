#include "platform/settingsfile.h"

#include <QDir>
#include <QSettings>

#include "platform/direntry.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "platform/setaside.h"
#include "platform/settingsformat.h"

namespace davad::platform {

namespace {

// A key as the toolkit's settings look it up: no slash at either end, none
// doubled. A file may hold other keys, the empty one among them; like the
// toolkit, they list but never read.
QString normalizedKey(const QString& key) {
  QString result;
  result.reserve(key.size());
  for (const QChar ch : key) {
    if (ch == u'/' && (result.isEmpty() || result.endsWith(u'/')))
      continue;
    result.append(ch);
  }
  if (result.endsWith(u'/'))
    result.chop(1);
  return result;
}

}  // namespace

SettingsFile::SettingsFile(const QString& path, Writes writes) : m_path(path), m_writes(writes) {
  if (std::optional<QVariantMap> values = readSettingsFile(path)) {
    m_values = std::move(*values);
    return;
  }
  m_unreadable = true;
  m_setAsideAs = setAside(path);
}

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const {
  const QString normal = normalizedKey(key);
  return normal.isEmpty() ? fallback : m_values.value(normal, fallback);
}

bool SettingsFile::contains(const QString& key) const {
  const QString normal = normalizedKey(key);
  return !normal.isEmpty() && m_values.contains(normal);
}

QStringList SettingsFile::childGroups() const {
  QStringList groups;
  for (const QString& key : m_values.keys()) {
    const qsizetype slash = key.indexOf(u'/');
    if (slash != -1)
      groups.append(key.first(slash));
  }
  groups.removeDuplicates();
  return groups;
}

void SettingsFile::setValue(const QString& key, const QVariant& value) {
  m_values.insert(normalizedKey(key), value);
  changed();
}

void SettingsFile::remove(const QString& key) {
  const QString normal = normalizedKey(key);
  const QString below = normal + u'/';
  const qsizetype before = m_values.size();
  m_values.removeIf(
      [&](const auto& entry) { return entry.key() == normal || entry.key().startsWith(below); });
  if (m_values.size() != before)
    changed();
}

void SettingsFile::clear() {
  if (m_values.isEmpty())
    return;
  m_values.clear();
  changed();
}

void SettingsFile::changed() {
  m_dirty = true;
  if (m_writes == Writes::OnEveryChange)
    sync();
}

bool SettingsFile::sync() {
  if (!m_dirty)
    return true;
  if (!replaceFile(m_path, settingsText(m_values))) {
    if (!m_failureLogged)
      qWarning("Could not write %s; its changes are not saved", qPrintable(QDir::toNativeSeparators(m_path)));
    m_failureLogged = true;
    return false;
  }
  m_dirty = false;
  return true;
}

std::optional<QVariantMap> readSettingsFile(const QString& path) {
  if (!entryPresent(path))
    return QVariantMap();
  const std::optional<QByteArray> text = readRegularFile(path, kSettingsMaxBytes);
  QVariantMap values;
  if (!text || !parseSettingsText(*text, values))
    return std::nullopt;
  return values;
}

QString perUserSettingsPath(const QString& application) {
  // A settings object opens its files as it is made, this one and the
  // fallbacks beside it, so the name comes from one of a format whose files
  // do not exist (the toolkit places all formats alike).
  static const QSettings::Format probe = QSettings::registerFormat(
      QStringLiteral("path-probe"), [](QIODevice&, QSettings::SettingsMap&) { return false; },
      [](QIODevice&, const QSettings::SettingsMap&) { return false; });
  const QString probed =
      QSettings(probe, QSettings::UserScope, QStringLiteral("VodevUVO"), application).fileName();
  return probed.chopped(QStringLiteral("path-probe").size()) + QStringLiteral("ini");
}

}  // namespace davad::platform
