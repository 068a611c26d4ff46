#include "ui/shell/singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

#include "model/util_ids.h"
#include "platform/localsocket.h"

namespace davad::ui {

namespace {

constexpr int kClientWaitMs = 500;
constexpr int kSettleMs = 30;
constexpr int kDeadlineMs = 1000;

// What one accepted connection has sent so far; shared by its handlers.
struct Request {
  QLocalSocket* socket = nullptr;
  QByteArray buffer;
  bool handled = false;

  void readMore() {
    if (buffer.size() < kHandOverLimit && socket->bytesAvailable() > 0)
      buffer.append(socket->read(kHandOverLimit - buffer.size()));
  }
};

QTimer* namedSingleShot(QObject* parent, const char* name, int intervalMs) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setSingleShot(true);
  timer->setInterval(intervalMs);
  return timer;
}

}  // namespace

std::optional<HandOverRequest> parseHandOver(const QByteArray& bytes) {
  if (bytes.isEmpty())
    return std::nullopt;
  const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
  return HandOverRequest{lines.first().trimmed() == QLatin1String("quit"), lines.value(1).trimmed()};
}

QString newInstanceServerName() {
  return QStringLiteral("VodevUVO.Gui.") + randomId(16);
}

void handOver(const QString& pipeFile, bool quit, const QString& link) {
  QFile file(pipeFile);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QString name = QString::fromLatin1(file.readAll()).trimmed();
  if (name.isEmpty())
    return;
  QLocalSocket socket;
  // Any server of this name will do: nothing it sends is read.
  platform::connectToLocalServer(socket, name, kClientWaitMs, platform::ServerCheck::Any);
  if (!socket.waitForConnected(kClientWaitMs))
    return;
  socket.write(quit ? QByteArrayLiteral("quit\n") : QByteArrayLiteral("show\n") + link.toUtf8());
  socket.waitForBytesWritten(kClientWaitMs);
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptPending);
}

void InstanceServer::start(const QString& pipeFile) {
  const QString name = newInstanceServerName();
  QFile file(pipeFile);
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)) {
    // An older file keeps its mode through open(); set it anew.
    file.setPermissions(ownerOnly);
    file.write(name.toLatin1());
    file.close();
  }
  m_server->listen(name);
}

QString InstanceServer::serverName() const {
  return m_server->serverName();
}

void InstanceServer::acceptPending() {
  while (QLocalSocket* socket = m_server->nextPendingConnection())
    watch(socket);
}

void InstanceServer::watch(QLocalSocket* socket) {
  auto request = std::make_shared<Request>();
  request->socket = socket;

  const auto finish = [this, request] {
    if (request->handled)
      return;
    request->handled = true;
    request->readMore();
    const std::optional<HandOverRequest> asked = parseHandOver(request->buffer);
    request->socket->disconnectFromServer();
    if (!asked)
      return;
    if (asked->quit)
      QTimer::singleShot(0, this, [this] { Q_EMIT quitRequested(); });
    else
      QTimer::singleShot(0, this, [this, link = asked->link] { Q_EMIT showRequested(link); });
  };

  QTimer* settle = namedSingleShot(socket, "handOverSettle", kSettleMs);
  connect(settle, &QTimer::timeout, socket, finish);
  connect(socket, &QLocalSocket::readyRead, this, [request, settle] {
    request->readMore();
    if ((request->buffer.size() >= kHandOverLimit || request->buffer.contains('\n')) && !settle->isActive())
      settle->start();
  });
  connect(socket, &QLocalSocket::disconnected, socket, [socket, finish] {
    finish();
    socket->deleteLater();
  });
  QTimer* deadline = namedSingleShot(socket, "handOverDeadline", kDeadlineMs);
  connect(deadline, &QTimer::timeout, socket, [socket, finish] {
    finish();
    socket->abort();
  });
  deadline->start();
}

}  // namespace davad::ui
