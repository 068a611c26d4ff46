#include "require.h"
#include "runtime/serviceevents.h"

#include <QJsonValue>

#include <cstddef>
#include <cstdint>

using namespace davad;

namespace {

// Takes every complete event off `buffer`, reading each the way the service
// backend does.
QList<QJsonObject> drain(QByteArray& buffer) {
  QList<QJsonObject> events;
  while (const std::optional<QJsonObject> event = takeServiceEvent(buffer)) {
    const QString name = event->value(u"event").toString();
    (void)event->value(u"error").toString();
    (void)event->value(u"source").toString();
    (void)event->value(u"text").toString();
    (void)event->value(u"ready").toBool();
    (void)event->value(u"running").toBool();
    (void)event->value(u"tag").toObject();
    events.append(*event);
  }
  return events;
}

}  // namespace

// The input is what the pipe delivered. Every line feed ends one event, the
// rest stays for the next read, and how the bytes were split across reads
// changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray whole = bytes;
  const QList<QJsonObject> events = drain(whole);
  require(events.size() == bytes.count('\n'));
  require(whole == bytes.mid(bytes.lastIndexOf('\n') + 1));

  const qsizetype split = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0)) % (bytes.size() + 1);
  QByteArray pieces = bytes.left(split);
  QList<QJsonObject> inPieces = drain(pieces);
  pieces += bytes.mid(split);
  inPieces += drain(pieces);
  require(inPieces == events && pieces == whole);
  return 0;
}
