#pragma once

#include <QString>

namespace davad {

// The two proxy cores. Records keep the enumerator; JSON and the service
// protocol carry the text id.
enum class CoreKind { SingBox = 0, Xray = 1 };

QString coreId(CoreKind kind);
// Only the exact text "xray" names Xray; anything else reads as sing-box.
CoreKind coreFromId(const QString& id);

}  // namespace davad
