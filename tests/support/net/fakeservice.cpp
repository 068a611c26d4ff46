#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

using namespace Qt::StringLiterals;

namespace davad::test {

FakeService::FakeService(const QString& name, QObject* parent) : QObject(parent) {
  m_replies.insert(u"hello"_s, {helloEvent()});
  m_replies.insert(u"start"_s, {event(u"started"_s)});
  m_replies.insert(u"stop"_s, {event(u"stopped"_s)});
  m_server = new QLocalServer(this);
  QLocalServer::removeServer(name);
  m_server->listen(name);
  connect(m_server, &QLocalServer::newConnection, this, &FakeService::onNewConnection);
}

FakeService::~FakeService() {
  if (m_client)
    m_client->disconnect(this);
  const QString name = m_server->fullServerName();
  m_server->close();
  QLocalServer::removeServer(name);
}

bool FakeService::isListening() const {
  return m_server->isListening();
}

void FakeService::setReplies(const QString& cmd, const QList<QJsonObject>& events) {
  m_replies.insert(cmd, events);
}

QJsonObject FakeService::helloEvent(bool ready, bool running, const QJsonObject& tag) {
  QJsonObject hello{{u"event"_s, u"hello"_s},
                    {u"version"_s, u"1.2.0"_s},
                    {u"cores"_s, QJsonObject{{u"sing-box"_s, u"1.11.4"_s}, {u"xray"_s, u"25.1.30"_s}}},
                    {u"ready"_s, ready},
                    {u"running"_s, running}};
  if (!tag.isEmpty())
    hello.insert(u"tag"_s, tag);
  return hello;
}

QJsonObject FakeService::event(const QString& name) {
  return {{u"event"_s, name}};
}

QJsonObject FakeService::failedEvent(const QString& error) {
  return {{u"event"_s, u"failed"_s}, {u"error"_s, error}};
}

QJsonObject FakeService::logEvent(const QString& source, const QString& text) {
  return {{u"event"_s, u"log"_s}, {u"source"_s, source}, {u"text"_s, text}};
}

QByteArray FakeService::frame(const QJsonObject& message) {
  return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

void FakeService::send(const QList<QJsonObject>& events) {
  QByteArray bytes;
  for (const QJsonObject& e : events)
    bytes += frame(e);
  sendRaw(bytes);
}

void FakeService::sendRaw(const QByteArray& bytes) {
  if (!m_client || bytes.isEmpty())
    return;
  m_client->write(bytes);
  m_client->flush();
}

void FakeService::flood(qint64 bytes) {
  sendRaw(QByteArray(bytes, 'x'));
}

void FakeService::dropClient() {
  if (m_client)
    m_client->abort();
}

QList<QJsonObject> FakeService::commands() const {
  QList<QJsonObject> result;
  for (const QByteArray& line : m_lines)
    result.append(QJsonDocument::fromJson(line).object());
  return result;
}

QJsonObject FakeService::startedConfig() const {
  const QJsonArray processes = commands().at(1).value(u"processes"_s).toArray();
  return processes.at(0).toObject().value(u"config"_s).toObject();
}

void FakeService::onNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    // One client at a time, like the real service's single pipe instance.
    if (m_client) {
      m_client->disconnect(this);
      m_client->abort();
      m_client->deleteLater();
    }
    m_client = socket;
    m_buffer.clear();
    connect(socket, &QLocalSocket::readyRead, this, &FakeService::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      if (m_client != socket)
        return;
      m_client = nullptr;
      socket->deleteLater();
      Q_EMIT clientDisconnected();
    });
    Q_EMIT clientConnected();
  }
}

void FakeService::onReadyRead() {
  if (!m_client)
    return;
  m_buffer += m_client->readAll();
  qsizetype newline;
  while (m_client && (newline = m_buffer.indexOf('\n')) >= 0) {
    const QByteArray line = m_buffer.left(newline);
    m_buffer.remove(0, newline + 1);
    m_lines.append(line);
    const QJsonObject command = QJsonDocument::fromJson(line).object();
    Q_EMIT commandReceived(command);
    send(m_replies.value(command.value(u"cmd"_s).toString()));
  }
}

}  // namespace davad::test
