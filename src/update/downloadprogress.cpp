#include "update/downloadprogress_p.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

QString megabytes(qint64 bytes) {
  return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

}  // namespace

DownloadProgress downloadProgress(qint64 received, qint64 total) {
  if (total < 1)
    return {-1, u"Скачивание: %1 МБ"_s.arg(megabytes(received))};
  const int percent = static_cast<int>(std::clamp<qint64>(received * 100 / total, 0, 100));
  return {percent,
          u"Скачивание: %1% (%2 из %3 МБ)"_s.arg(percent).arg(megabytes(received), megabytes(total))};
}

}  // namespace davad::update
