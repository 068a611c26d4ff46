#pragma once

#include <QString>

namespace davad::update {

struct DownloadProgress {
  int percent = -1;  // 0..100, -1 while the size is not announced
  QString text;
};

// The status of a download that has received `received` of `total` bytes
// (total below 1: not announced). 64-bit throughout: installers pass 21 MB,
// where a 32-bit received × 100 overflows.
DownloadProgress downloadProgress(qint64 received, qint64 total);

}  // namespace davad::update
