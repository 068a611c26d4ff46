#pragma once

// A GET whose redirects are followed by hand, one request a hop, each hop put
// to the caller's verdict before it is asked for. The subscription fetch and
// the update downloads share it; each keeps its own rules and hop limit.

#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace davad {

class RedirectFollower : public QObject {
  Q_OBJECT

 public:
  // Sends the GET of one hop.
  using Send = std::function<QNetworkReply*(const QUrl& url)>;
  // Whether to follow the redirect `reply` announces to `target` (resolved
  // against the hop's URL); `hop` counts this chain's redirects from 1. A
  // refusal may mark the reply; the follower then aborts it.
  using Vet = std::function<bool(QNetworkReply* reply, const QUrl& target, int hop)>;

  RedirectFollower(Send send, Vet vet, QObject* parent);

  void start(const QUrl& url);

 Q_SIGNALS:
  // A hop's request went out: the place for per-reply handlers.
  void hopSent(QNetworkReply* reply);
  // The headers of a reply that is no followed redirect.
  void headersReceived(QNetworkReply* reply);
  // The chain ended with this reply, which the receiver releases; the
  // follower then deletes itself.
  void finished(QNetworkReply* reply);

 private:
  void sendHop(const QUrl& url);
  void onHeaders(QNetworkReply* reply);

  Send m_send;
  Vet m_vet;
  int m_hops = 0;
};

}  // namespace davad
