#include "require.h"
#include "ui/shell/singleinstance.h"

#include <cstddef>
#include <cstdint>

using namespace davad::ui;

// The input is what one connection to the running instance sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes =
      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).left(kHandOverLimit);
  const std::optional<HandOverRequest> request = parseHandOver(bytes);
  require(request.has_value() == !bytes.isEmpty());
  if (request)
    require(!request->link.contains(u'\n') && request->link == request->link.trimmed());

  // A second start's "show" request hands its link over whole, but for the
  // white space around it.
  const QString link = QString::fromUtf8(bytes).remove(u'\n');
  const std::optional<HandOverRequest> shown = parseHandOver("show\n" + link.toUtf8());
  require(shown && !shown->quit && shown->link == link.trimmed());
  return 0;
}
