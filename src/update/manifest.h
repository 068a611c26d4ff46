#pragma once

// The update manifest "latest.json": what the client accepts from it, and the
// rules on versions, hashes and links that go with it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace davad::update {

// A release offered by the manifest for this platform.
struct Release {
  QString version;  // cleaned, at most 32 characters
  QString url;      // the installer: https on the trusted site
  QString sha256;   // 64 lower-case hexadecimal digits
  QString notes;    // cleaned, line feeds kept, at most 2000 characters
  bool critical = false;
  QString channel;  // a Telegram channel link, or empty

  bool operator==(const Release&) const = default;
};

struct ParsedLatest {
  enum Kind : int { Ok = 0, NoSection = 1, BadSection = 2, BadFile = 3 };

  int kind = BadFile;
  Release release;  // filled only for Ok
  QString error;    // the reason for the other kinds; for Ok a warning or empty
};

inline constexpr qsizetype kManifestMaxBytes = 65536;
inline constexpr int kManifestMaxDepth = 8;

// Reads the section of the platform id; the Debian flag matters only for "linux".
ParsedLatest parseLatest(const QByteArray& bytes, const QString& platformId, bool debianLike);

// " v1.2.3-beta" gives 1, 2, 3; no value when the text is not a version.
std::optional<QList<int>> parseVersion(const QString& text);
// 1 when a is newer than b, -1 when older, 0 when equal; a valid version is
// newer than an invalid one.
int compareVersions(const QString& a, const QString& b);

bool isSha256Hex(const QString& text);
// An installer link must lie on the trusted site.
bool isTrustedDownloadUrl(const QString& url);
// A public Telegram channel link, https://t.me/...
bool isTelegramChannelUrl(const QString& url);

// The manifest section this build reads.
QString currentPlatform();
// Release notes cleaned for display: line feeds kept, at most 2000 characters.
QString sanitizeNotes(const QString& text);

}  // namespace davad::update
