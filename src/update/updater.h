#pragma once

#include "update/manifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace davad {

namespace update {
// The built-in address of the manifest on the maker's site.
extern const QString kDefaultUrl;
}  // namespace update

// Finds out, on a schedule and on request, whether a newer signed release is
// offered: fetches the manifest and its signature, verifies and reads it, and
// keeps the newer release.
class Updater : public QObject {
  Q_OBJECT

 public:
  enum Outcome : int { None = 0, Available = 1, UpToDate = 2, NotOffered = 3, Failed = 4 };

  // One download's result.
  struct Fetched {
    bool ok = false;  // a 2xx answer without error, within the size cap
    int httpStatus = 0;
    QByteArray body;  // only when ok
    QString error;    // user text of a failure
    QString detail;   // log text of a failure
  };

  explicit Updater(QObject* parent = nullptr);
  ~Updater() override;

  // Asked for the proxy of each request; unset means a direct connection.
  std::function<QNetworkProxy()> proxyProvider;

  // The first check runs 15 s from now, the next ones every 12 hours.
  void startSchedule();
  // Starts a check; while one runs, only remembers that a manual one was asked for.
  void check(bool manual);
  // Takes over the time and text of a check from an earlier run, unless a
  // check has finished in this one.
  void restoreLastCheck(const QDateTime& when, const QString& text);

  bool checking() const { return m_reply != nullptr; }
  QString currentVersion() const { return m_currentVersion; }
  std::optional<update::Release> release() const { return m_release; }
  Outcome outcome() const { return m_outcome; }
  QString lastCheckText() const { return m_lastCheckText; }
  QDateTime lastCheck() const { return m_lastCheck; }

  void setPlatform(const QString& platformId, bool debianLike);
  QUrl sourceUrl() const;

 Q_SIGNALS:
  void checkingChanged();
  void finished(bool manual);
  void releaseChanged();
  void logLine(const QString& text);

 private:
  using Completion = std::function<void(const Fetched&)>;

  void onScheduleTick();
  void fetch(const QUrl& url, qint64 cap, const QString& label, const Completion& done);
  void onFetched(QNetworkReply* reply, qint64 cap, const QString& label, const Completion& done);
  void onManifest(const QUrl& manifestUrl, const Fetched& fetched);
  void onSignature(const QByteArray& manifest, const Fetched& fetched);
  void onSigned(const QByteArray& manifest);
  void complete(Outcome outcome, const QString& userText, const QString& logText);
  void log(const QString& text);

  QNetworkAccessManager* m_manager;
  QTimer* m_timer;
  QTimer* m_watchdog;                // one per download, across its redirects
  QNetworkReply* m_reply = nullptr;  // the hop in flight
  QString m_platform;
  bool m_debianLike = false;
  QString m_currentVersion;
  bool m_manualRequested = false;
  std::optional<update::Release> m_release;
  Outcome m_outcome = None;
  QString m_lastCheckText;
  QDateTime m_lastCheck;
};

}  // namespace davad
