#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Seams for tests only; the product never calls these.
namespace davad::platform::testhooks {

// Replaces the path programFilePath() reports; an empty path restores the real one.
void setProgramFilePath(const QString& path);

// Points inside setSystemProxy, in the order it reaches them; the hook may stop the process there.
enum class ProxyStep { BackupSaved, RestoreEntryWritten };
void setProxyStepHook(std::function<void(ProxyStep)> hook);

// Replaces the toolkit's machine unique id for deviceInfo; nullopt restores the real one.
void setMachineUniqueId(std::optional<QByteArray> id);

// Forgets the folders prepareDataDirectory() and preparePerUserSettingsFolder()
// judged, as a new run would.
void forgetDataDirectory();

}  // namespace davad::platform::testhooks
