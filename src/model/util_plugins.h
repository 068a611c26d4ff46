#pragma once

#include <QString>

namespace davad {

// The Shadowsocks plugins sing-box may run, and their options reduced to the allowed keys.
bool isKnownSingboxPlugin(const QString& plugin);

QString safePluginOpts(const QString& plugin, const QString& opts);

}  // namespace davad
