#pragma once

// Share links of the sixteen supported schemes ("vless://...", "ss://...") turned into profiles.

#include "model/errors.h"
#include "model/models.h"

#include <QString>

#include <optional>

namespace davad {

// The profile a link describes, in the group groupId. No value when the text has
// no scheme or one this program does not know; throws FormatError when the
// scheme is known but the link is unusable.
std::optional<Profile> parseLink(const QString& link, const QString& groupId);

// True when the trimmed text starts with a supported scheme and "://".
bool looksLikeShareLink(const QString& text);

// The grammar of the VLESS "encryption" parameter ("mlkem768x25519plus.native.0rtt.<key>").
bool isValidVlessEncryption(const QString& text);

}  // namespace davad
