#include "app/replytext.h"

#include <QNetworkReply>

namespace davad {

namespace {

constexpr qsizetype kReadSize = 256 * 1024;

}  // namespace

void ReplyText::collect(QNetworkReply* reply, qint64 mostBytes) {
  new ReplyText(reply, mostBytes);
}

ReplyText::ReplyText(QNetworkReply* reply, qint64 mostBytes)
    : QObject(reply), m_reply(reply), m_mostBytes(mostBytes) {
  // Bounds what one turn of the event loop reads and decodes: the download
  // waits while the window is busy instead of piling up megabytes.
  reply->setReadBufferSize(kReadSize);
  connect(reply, &QIODevice::readyRead, this, &ReplyText::readAvailable);
}

void ReplyText::readAvailable() {
  if (m_buffer.isEmpty()) {
    m_buffer.resize(kReadSize);
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0)
      m_text.reserve(qsizetype(qMin(announced, m_mostBytes)));
  }
  for (qint64 read = m_reply->read(m_buffer.data(), kReadSize); read > 0;
       read = m_reply->read(m_buffer.data(), kReadSize))
    m_text.append(QByteArrayView(m_buffer).first(qsizetype(read)));
}

QString ReplyText::take(QNetworkReply* reply) {
  auto* collector = reply->findChild<ReplyText*>(QString(), Qt::FindDirectChildrenOnly);
  if (!collector)
    return QString::fromUtf8(reply->readAll());
  collector->readAvailable();
  return collector->m_text.finish();
}

}  // namespace davad
