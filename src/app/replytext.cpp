#include "app/replytext.h"

#include "app/testhooks_p.h"

#include <QNetworkReply>

namespace davad {

namespace {

std::function<void(qsizetype, qsizetype)>& pieceObserver() {
  static std::function<void(qsizetype, qsizetype)> s_observer;
  return s_observer;
}

}  // namespace

void testhooks::setReplyPieceObserver(std::function<void(qsizetype taken, qsizetype waiting)> observer) {
  pieceObserver() = std::move(observer);
}

void ReplyText::collect(QNetworkReply* reply, qint64 mostBytes) {
  new ReplyText(reply, mostBytes);
}

ReplyText::ReplyText(QNetworkReply* reply, qint64 mostBytes)
    : QObject(reply), m_reply(reply), m_mostBytes(mostBytes) {
  // Bounds what one turn of the event loop reads and decodes: the download
  // waits while the window is busy instead of piling up megabytes.
  reply->setReadBufferSize(pieceBytes);
  connect(reply, &QIODevice::readyRead, this, &ReplyText::readAvailable);
}

void ReplyText::readAvailable() {
  if (m_buffer.isEmpty()) {
    m_buffer.resize(pieceBytes);
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0)
      m_text.reserve(qsizetype(qMin(announced, m_mostBytes)));
  }
  qsizetype taken = 0;
  for (qint64 read = m_reply->read(m_buffer.data(), pieceBytes); read > 0;
       read = m_reply->read(m_buffer.data(), pieceBytes)) {
    m_text.append(QByteArrayView(m_buffer).first(qsizetype(read)));
    taken += qsizetype(read);
  }
  if (pieceObserver())
    pieceObserver()(taken, m_text.pending());
}

QString ReplyText::take(QNetworkReply* reply) {
  auto* collector = reply->findChild<ReplyText*>(QString(), Qt::FindDirectChildrenOnly);
  if (!collector)
    return QString::fromUtf8(reply->readAll());
  collector->readAvailable();
  return collector->m_text.finish();
}

}  // namespace davad
