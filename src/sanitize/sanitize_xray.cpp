#include "sanitize/sanitize_xray.h"

#include "sanitize/guards.h"

namespace davad::detail {

// For now the Xray half applies the checks it shares with sing-box: the key
// check and the removal of keys that name files or programs. Its own
// section rules follow separately.
bool sanitizeXray(QJsonObject& config, QString* error, QList<QString>* /*warnings*/) {
  if (!checkJsonKeys(config, error, 0))
    return false;
  config = scrubObject(config);
  return true;
}

}  // namespace davad::detail
