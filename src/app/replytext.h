#pragma once

#include "model/utf8piecedecoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace davad {

// A reply's body as text, decoded piece by piece as it arrives: a body of
// many megabytes is neither copied nor decoded in one stretch of the event
// loop once it has ended.
class ReplyText : public QObject {
  Q_OBJECT

 public:
  // The most bytes taken from a reply in one turn of the event loop.
  static constexpr qsizetype pieceBytes = 256 * 1024;

  // Starts collecting; the collector lives as long as the reply. The text is
  // reserved for the announced length, never more than `mostBytes`, past
  // which the caller cuts the request.
  static void collect(QNetworkReply* reply, qint64 mostBytes);
  // The whole body, what is still unread included, exactly as
  // QString::fromUtf8 of all its bytes reads it.
  static QString take(QNetworkReply* reply);

 private:
  ReplyText(QNetworkReply* reply, qint64 mostBytes);
  void readAvailable();

  QNetworkReply* m_reply;
  qint64 m_mostBytes;
  Utf8PieceDecoder m_text;
  QByteArray m_buffer;  // one buffer for every read
};

}  // namespace davad
