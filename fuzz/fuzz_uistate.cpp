#include "platform/settingsfile.h"
#include "require.h"
#include "ui/theme/uistate.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

// The largest single allocation allowed while a file is read: a few bytes of
// texts and lists for each byte of the file and a fixed margin for buffers,
// never an amount written in the file.
std::atomic<size_t> g_allowance{SIZE_MAX};

void checkAllocation(const volatile void*, size_t size) {
  if (size > g_allowance.load(std::memory_order_relaxed))
    std::abort();
}

void ignoreFree(const volatile void*) {}

QSettings::SettingsMap everyValue(const davad::platform::SettingsFile& settings) {
  QSettings::SettingsMap values;
  for (const QString& key : settings.keys())
    values.insert(key, settings.value(key));
  return values;
}

QSettings::SettingsMap everyValue(const QSettings& settings) {
  QSettings::SettingsMap values;
  const QStringList keys = settings.allKeys();
  for (const QString& key : keys)
    values.insert(key, settings.value(key));
  return values;
}

// The keys the client reads from "ui.ini" and "state.ini", with the
// conversion it applies.
void readAsTheClientDoes(const davad::platform::SettingsFile& state) {
  namespace uikey = davad::ui::uikey;
  (void)state.value(uikey::notifications, uikey::notificationsDefault).toBool();
  (void)(state.value(uikey::theme, uikey::themeDefault).toString() == uikey::themeBlack);
  (void)state.value(uikey::liquid, uikey::liquidDefault).toBool();
  (void)state.value(uikey::serviceOffered).toBool();
  (void)state.value(uikey::settingsAdvanced, false).toBool();
  (void)state.value(uikey::windowGeometry).toByteArray();
  (void)QDateTime::fromString(state.value(uikey::updateLastCheck).toString(), Qt::ISODate);
  (void)state.value(uikey::updateLastStatus).toString().left(200);
  (void)state.value(uikey::updateNotified).toString();
  (void)state.value(uikey::updateDismissed).toString();
  (void)state.value(uikey::dismissedAnnounce).toString();
  for (const char* truth : {"proxy/ours", "proxy/prevHasServer", "proxy/prevHasOverride", "proxy/prevHasPac"})
    (void)state.value(QLatin1StringView(truth)).toBool();
  (void)state.value(QStringLiteral("proxy/prevEnable"), 0).toInt();
  for (const char* text : {"proxy/prevServer", "proxy/prevOverride", "proxy/prevPac", "installId"})
    (void)state.value(QLatin1StringView(text)).toString();
}

}  // namespace

// The client reads "ui.ini" only once its application object exists, which
// makes stored pictures and the like readable.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char* args[] = {(*argv)[0], nullptr};
  static QGuiApplication app(argc, args);
  __sanitizer_install_malloc_and_free_hooks(checkAllocation, ignoreFree);
  return 0;
}

// The input is a whole "ui.ini" or "state.ini" (one reader serves both); every key reads as a text, a truth
// value and bytes without harm and without an allocation out of proportion to the file. A file that is not
// set aside reads exactly as the toolkit's INI reader reads it, so the files older clients wrote keep their
// values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  static quint64 serial = 0;
  // A new name each time: the toolkit caches what it read of a path.
  const QString path = dir.filePath(QStringLiteral("ui-%1.ini").arg(++serial));
  {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(data), qsizetype(size));
  }
  g_allowance = 64 * size + 65536;
  {
    const davad::platform::SettingsFile state(path);
    readAsTheClientDoes(state);
    const QSettings::SettingsMap values = everyValue(state);
    for (const QVariant& value : values) {
      (void)value.toString();
      (void)value.toBool();
      (void)value.toByteArray();
    }
    if (QFile::exists(path)) {
      // Under another name: settings objects of one path share what was read.
      const QString copy = path + QStringLiteral(".copy");
      require(QFile::copy(path, copy));
      const QSettings::SettingsMap toolkit = everyValue(QSettings(copy, QSettings::IniFormat));
      QFile::remove(copy);
      require(values.keys() == toolkit.keys());
      for (auto it = toolkit.cbegin(); it != toolkit.cend(); ++it)
        require(values.value(it.key()).metaType() == it->metaType() && values.value(it.key()) == *it);
    }
  }
  g_allowance = SIZE_MAX;
  QFile::remove(path);
  QFile::remove(path + QStringLiteral(".bad"));
  return 0;
}
