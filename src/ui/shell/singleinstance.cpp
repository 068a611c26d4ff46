#include "ui/shell/singleinstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "model/util_ids.h"
#include "platform/direntry.h"
#include "platform/localsocket.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "platform/setaside.h"

namespace davad::ui {

namespace {

constexpr int kClientWaitMs = 500;
// How long a sent request waits for the instance to read it: closed before
// that, a request a busy instance has not read yet can be lost with the pipe.
constexpr int kReadWaitMs = 5000;
constexpr int kSettleMs = 30;
constexpr int kDeadlineMs = 1000;
// A server name is 45 bytes; anything much larger is not one.
constexpr qint64 kPipeFileLimit = 4096;
constexpr QLatin1StringView kServerPrefix("VodevUVO.Gui.");
constexpr qsizetype kServerIdLength = 32;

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

// Only a name of the form the running instance writes is connected to: the
// file may hold anything, and a local server name can be a path.
bool isInstanceServerName(const QString& name) {
  if (!name.startsWith(kServerPrefix) || name.size() != kServerPrefix.size() + kServerIdLength)
    return false;
  return std::all_of(name.cbegin() + kServerPrefix.size(), name.cend(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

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
  return kServerPrefix + randomId(kServerIdLength / 2);
}

HandOverResult handOver(const QString& pipeFile, bool quit, const QString& link) {
  if (!platform::entryPresent(pipeFile))
    return HandOverResult::NoPipeFile;
  const std::optional<QByteArray> bytes = platform::readRegularFile(pipeFile, kPipeFileLimit);
  const QString name = bytes ? QString::fromLatin1(*bytes).trimmed() : QString();
  if (!isInstanceServerName(name))
    return HandOverResult::UnreadablePipeFile;
  QLocalSocket socket;
  // Any server of this name will do: nothing it sends is read.
  platform::connectToLocalServer(socket, name, kClientWaitMs, platform::ServerCheck::Any);
  if (!socket.waitForConnected(kClientWaitMs))
    return HandOverResult::NoServer;
  socket.write(quit ? QByteArrayLiteral("quit\n") : QByteArrayLiteral("show\n") + link.toUtf8());
  // Once connected the request counts as sent: sent again, it could act twice.
  socket.waitForBytesWritten(kClientWaitMs);
  // The instance closes the connection once it has the request.
  socket.waitForDisconnected(kReadWaitMs);
  return HandOverResult::Delivered;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptPending);
}

void InstanceServer::start(const QString& pipeFile) {
  const QString name = newInstanceServerName();
  // A folder there cannot be replaced by a file; moved aside, it can.
  if (!platform::replaceFile(pipeFile, name.toLatin1()) && QFileInfo(pipeFile).isDir() &&
      !platform::setAside(pipeFile).isEmpty())
    platform::replaceFile(pipeFile, name.toLatin1());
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
