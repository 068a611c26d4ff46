#pragma once

#include <QString>

// What a crash between writing a file's new content and renaming it over the
// name leaves: the temporaries of replacefile.h, which may hold the store or
// a core configuration with a server's credentials. Only the holder of the
// instance lock clears them, at its start: anyone else could be in the middle
// of a write. Each goes as an entry; no link is followed.
namespace davad::platform {

// The temporaries beside each entry of the data folder `dataDir`, and those
// inside its folder entries and in the folders directly within them (the
// cores' configurations, the probes' folders).
void removeLeftoverTemporaries(const QString& dataDir);

// The temporaries of the one file at `path`, for a kept file that lives
// outside the data folder.
void removeTemporariesOf(const QString& path);

}  // namespace davad::platform
