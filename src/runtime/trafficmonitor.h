#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace davad {

// One traffic sample a second from the running core's statistics on
// 127.0.0.1: the sing-box Clash API stream "/traffic", or the Xray metrics
// page "/debug/vars" polled once a second. Never uses a proxy, reports no
// errors: a listener that is not up, a refused secret or a dropped stream is
// simply tried again at the next tick.
class TrafficMonitor : public QObject {
  Q_OBJECT

 public:
  explicit TrafficMonitor(QObject* parent = nullptr);
  ~TrafficMonitor() override;

  void startClash(int port, const QString& secret);
  // The first poll goes out at the first tick, a second later.
  void startXray(int port);
  // Silences every request in flight and resets the totals; emits nothing.
  void stop();

 Q_SIGNALS:
  // Bytes sent and received in the last interval, then the running totals.
  void sample(qint64 up, qint64 down, qint64 totalUp, qint64 totalDown);

 private:
  enum class Mode { Off, Clash, Xray };

  void onTick();
  void openClashStream();
  void readStream(QNetworkReply* reply);
  void pollXray();
  void readPoll(QNetworkReply* reply);

  QNetworkAccessManager* m_manager = nullptr;
  QNetworkReply* m_stream = nullptr;
  QPointer<QNetworkReply> m_poll;
  QTimer* m_tick = nullptr;
  QByteArray m_buffer;
  QString m_secret;
  int m_port = 0;
  Mode m_mode = Mode::Off;
  qint64 m_totalUp = 0;
  qint64 m_totalDown = 0;
  // The Xray counters of the last successful poll; -1 before the first.
  qint64 m_lastUp = -1;
  qint64 m_lastDown = -1;
};

}  // namespace davad
