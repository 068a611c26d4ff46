#include "sanitize/sanitize_xray_p.h"

#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

using namespace Qt::StringLiterals;

namespace davad::detail {

// Checks of a section always see it before its own rewrite, and the log is
// rebuilt after the scrub so that nothing can add a log file behind it.
bool sanitizeXray(QJsonObject& config, QString* error, QList<QString>* warnings) {
  static const KeyTable allowedTop =
      keySet({"log", "dns", "inbounds", "outbounds", "routing", "policy", "stats", "metrics", "observatory",
              "burstobservatory", "fakedns"});
  if (!checkJsonKeys(config, error, 0))
    return false;
  config = keepKeys(config, allowedTop, QString(), warnings);
  const QString level = xrayLogLevel(config);
  if (!checkXrayInbounds(config, error))
    return false;
  rewriteXrayInbounds(config, warnings);
  if (!checkXrayOutbounds(config, error))
    return false;
  rewriteXrayOutbounds(config, warnings);
  if (!rewriteXrayServices(config, error, warnings) || !checkXrayServiceValues(config, error))
    return false;
  config = scrubObject(config);
  rebuildXrayLog(config, level);
  return true;
}

}  // namespace davad::detail
