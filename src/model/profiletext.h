#pragma once

#include <QByteArray>

#include "model/jsonscan.h"
#include "model/models.h"

namespace davad {

// Appends the compact JSON text of `profile.toJson()`, exactly the bytes
// `jsonText` gives for it, without building the object first.
void appendProfileJson(QByteArray& out, const Profile& profile);

// Reads the profile object at the scanner into `profile`, as
// `Profile::fromJson` reads the object Qt makes of that text; recurring
// texts come from `pool`. False with the scanner failed when the text takes
// more than this reader knows (then read it with Qt's reader).
bool readProfileJson(JsonScanner& scanner, TextPool& pool, Profile& profile);

}  // namespace davad
