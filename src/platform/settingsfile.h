#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace davad::platform {

// A settings file of the client ("ui.ini", "state.ini") held in memory. It is
// read once, as plain values (settingsformat.h), and only when it is a
// regular file of at most kSettingsMaxBytes: a pipe would block the reader, a
// link to a device feed it without end. A file that cannot be read so is set
// aside (setaside.h) and the values start empty. Writes replace the file
// whole (replacefile.h); no lock file is taken, so nothing left beside the
// file can hold a write up.
class SettingsFile {
 public:
  enum class Writes { OnSync, OnEveryChange };
  explicit SettingsFile(const QString& path, Writes writes = Writes::OnSync);

  QString fileName() const { return m_path; }
  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  bool contains(const QString& key) const;
  QStringList keys() const { return m_values.keys(); }
  // The first parts of the keys that have more than one, in order.
  QStringList childGroups() const;
  void setValue(const QString& key, const QVariant& value);
  // The key and every key below it.
  void remove(const QString& key);
  void clear();
  // Writes the values when they changed since the last write; false when
  // that failed. The first failure is logged.
  bool sync();

  // The file could not be read when it was opened.
  bool wasUnreadable() const { return m_unreadable; }
  // Where it was set aside then; empty when it could not be moved.
  QString setAsideAs() const { return m_setAsideAs; }

 private:
  void changed();

  QString m_path;
  Writes m_writes;
  QVariantMap m_values;
  bool m_dirty = false;
  bool m_unreadable = false;
  bool m_failureLogged = false;
  QString m_setAsideAs;
};

// The values of the settings file at `path` as a SettingsFile reads them;
// none for an absent file, nothing when it cannot be read.
std::optional<QVariantMap> readSettingsFile(const QString& path);

// The per-user INI settings file of the organisation "VodevUVO" named
// `application`, found without opening it.
QString perUserSettingsPath(const QString& application);

}  // namespace davad::platform
