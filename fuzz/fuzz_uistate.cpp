#include "require.h"
#include "ui/theme/uistate.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The keys the client reads from "ui.ini", with the conversion it applies.
void readAsTheClientDoes(const QSettings& state) {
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
}

}  // namespace

// The client reads "ui.ini" only once its application object exists, which
// makes stored pictures and the like readable.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char* args[] = {(*argv)[0], nullptr};
  static QGuiApplication app(argc, args);
  return 0;
}

// The input is a whole "ui.ini"; every key reads as a text, a truth value and
// bytes without harm.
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
  {
    const std::unique_ptr<QSettings> state = davad::ui::openViewState(path);
    readAsTheClientDoes(*state);
    const QStringList keys = state->allKeys();
    for (const QString& key : keys) {
      const QVariant value = state->value(key);
      (void)value.toString();
      (void)value.toBool();
      (void)value.toByteArray();
    }
  }
  QFile::remove(path);
  QFile::remove(path + QStringLiteral(".bad"));
  return 0;
}
