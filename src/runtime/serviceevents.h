#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace davad {

// Takes the first whole line (up to its line feed) off `buffer` and returns
// the JSON object it holds, empty when it holds none; nothing, and `buffer`
// unchanged, while no line is complete.
std::optional<QJsonObject> takeServiceEvent(QByteArray& buffer);

}  // namespace davad
