#pragma once

#include "update/manifest.h"

#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace davad {

namespace update {
class VerifiedFile;
}  // namespace update

// Brings the installer of an offered release onto the disk, proves it against
// the signed manifest and starts it: reuses a matching installer already in
// the download folder, or streams the download into a ".part" file while
// hashing it and gives it its final name only once size and hash match.
class UpdateInstaller : public QObject {
  Q_OBJECT

 public:
  enum State : int {
    Idle = 0,
    Downloading = 1,
    Verifying = 2,
    Ready = 3,
    Launching = 4,
    Installing = 5,
    Failed = 6,
  };

  // `dir` is the download folder; only a folder named "updates" is ever emptied.
  explicit UpdateInstaller(const QString& dir, QObject* parent = nullptr);
  ~UpdateInstaller() override;

  // Asked for the proxy of each download; unset means a direct connection.
  std::function<QNetworkProxy()> proxyProvider;

  // Checks the link, prepares the folder and downloads, or reuses a verified
  // file; then launches it when `autoLaunch` is set. Ignored while
  // Downloading, Verifying or Launching.
  void start(const update::Release& release, bool autoLaunch);

  State state() const { return m_state; }
  // 0..100, -1 while the size is not announced.
  int percent() const { return m_percent; }
  QString statusText() const { return m_statusText; }
  update::Release release() const { return m_release; }

 Q_SIGNALS:
  void changed();
  void logLine(const QString& text);
  // The application must quit now so the installer can replace its files.
  void quitRequested(bool restart);

 private:
  void setState(State state, const QString& text);
  void cleanDirectory(const QString& keep) const;
  void download();
  void onHeaders(QNetworkReply* reply);
  void onProgress(qint64 received, qint64 total);
  void onReadyRead();
  void onFinished(QNetworkReply* reply);
  void verify(QNetworkReply* reply);
  void fail(const QString& userText, const QString& logText);
  void verified();
  void launch();
  void log(const QString& text);

  QString m_dir;
  QString m_platform;
  QNetworkAccessManager* m_manager;
  QTimer* m_stallTimer;  // no data for this long ends the download
  QTimer* m_quitTimer;
  QNetworkReply* m_reply = nullptr;  // the hop in flight
  std::unique_ptr<update::VerifiedFile> m_file;
  update::Release m_release;
  bool m_autoLaunch = true;
  State m_state = Idle;
  int m_percent = -1;
  QString m_statusText;
  QString m_readyPath;
};

}  // namespace davad
