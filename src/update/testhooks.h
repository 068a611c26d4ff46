#pragma once

#include <QString>
#include <QStringList>

// Seams for tests only; the product never calls these.
namespace davad::update::testhooks {

// Replaces the built-in manifest address; an empty text restores it.
void setManifestUrl(const QString& url);
// Replaces the built-in publisher keys (base64 texts) until reset.
void setBuiltInKeys(const QStringList& keys);
void resetBuiltInKeys();
// Forgets the highest version seen in a verified manifest.
void forgetHighestVersion();
// Replaces the installer's 512 MiB size cap; 0 restores it.
void setInstallerCap(qint64 bytes);

}  // namespace davad::update::testhooks
