#include "httprequest.h"

namespace davad::test {

std::optional<HttpRequest> takeHttpRequest(QByteArray& buffer) {
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0)
    return std::nullopt;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  buffer.remove(0, end + 4);

  HttpRequest request;
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.path = requestLine.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines.at(i).indexOf(':');
    if (colon > 0)
      request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                             lines.at(i).mid(colon + 1).trimmed());
  }
  return request;
}

QByteArray httpResponseHead(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
  for (const auto& [name, value] : headers)
    head += name + ": " + value + "\r\n";
  return head;
}

}  // namespace davad::test
