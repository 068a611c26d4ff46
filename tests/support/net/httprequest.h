#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <optional>

namespace davad::test {

// One request as the scripted test sites saw it.
struct HttpRequest {
  QByteArray method;
  QByteArray path;                        // with the query
  QHash<QByteArray, QByteArray> headers;  // names in lower case
};

// Takes a whole request head off the front of `buffer`; nothing while the
// head is still incomplete.
std::optional<HttpRequest> takeHttpRequest(QByteArray& buffer);

// The status line and `headers`, without the blank line that ends the head.
// The clients read only the code, so one reason phrase serves every status.
QByteArray httpResponseHead(int status, const QList<QPair<QByteArray, QByteArray>>& headers);

}  // namespace davad::test
