#include "corekind.h"

namespace davad {

QString coreId(CoreKind kind) {
  return kind == CoreKind::Xray ? QStringLiteral("xray") : QStringLiteral("sing-box");
}

CoreKind coreFromId(const QString& id) {
  return id == QLatin1String("xray") ? CoreKind::Xray : CoreKind::SingBox;
}

}  // namespace davad
