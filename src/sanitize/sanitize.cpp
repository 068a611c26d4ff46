#include "sanitize/sanitize.h"

#include "sanitize/sanitize_xray_p.h"
#include "sanitize/singbox_p.h"

namespace davad {

bool sanitizeConfig(CoreKind kind, QJsonObject& config, const QString& appDir, QString* error,
                    QList<QString>* warnings) {
  if (kind == CoreKind::Xray)
    return detail::sanitizeXray(config, error, warnings);
  return detail::sanitizeSingbox(config, appDir, error);
}

}  // namespace davad
