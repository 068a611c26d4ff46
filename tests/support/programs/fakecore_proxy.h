#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

// The fake core's listener. Without a script it only accepts connections. With
// one (the role's "proxy" object) it is an HTTP proxy for latency probes: every
// connection must open a CONNECT tunnel and takes the next step of the script
// (the last one repeats; none means 204 at once):
//   { "cert": "<PEM file>", "key": "<PEM EC key file>",
//     "steps": [ {"status": 204, "delayMs": 180, "location": "..."},
//                {"fail": "auth" | "close" | "tls" | "silent"} ] }
// "auth" answers the CONNECT with 407, "close" drops the connection, "tls"
// sends bytes that are no TLS handshake, "silent" never answers. A status
// answers the tunnelled request, through TLS with the given certificate, after
// "delayMs", and closes the connection.
class ProxyServer : public QTcpServer {
 public:
  explicit ProxyServer(const QJsonObject& script);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  QJsonObject nextStep();

  QJsonObject m_script;
  QJsonArray m_steps;
  qsizetype m_next = 0;
};
