#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace davad::test {

// The fixed replies of a scripted test site, by path; unknown paths answer
// 404. `Response` is the site's own reply record: a status, headers and a body
// with their defaults, and whatever else the site can do.
template <typename Response>
class HttpRoutes {
 public:
  void serve(const QString& path, const QByteArray& body, int status = 200) {
    Response response;
    response.status = status;
    response.body = body;
    m_routes.insert(path, response);
  }
  void setResponse(const QString& path, const Response& response) { m_routes.insert(path, response); }
  void redirect(const QString& path, const QString& location, int status = 302) {
    Response response;
    response.status = status;
    response.headers.append({"Location", location.toUtf8()});
    m_routes.insert(path, response);
  }
  void remove(const QString& path) { m_routes.remove(path); }

 protected:
  Response route(const QString& path) const {
    Response notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return m_routes.value(path, notFound);
  }

 private:
  QHash<QString, Response> m_routes;
};

}  // namespace davad::test
