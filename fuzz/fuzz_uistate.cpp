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
  (void)state.value(QStringLiteral("notifications"), true).toBool();
  (void)state.value(QStringLiteral("appearance/theme")).toString();
  (void)state.value(QStringLiteral("appearance/liquid"), true).toBool();
  (void)state.value(QStringLiteral("service/offered")).toBool();
  (void)state.value(QStringLiteral("window/geometry")).toByteArray();
  (void)QDateTime::fromString(state.value(QStringLiteral("update/lastCheck")).toString(), Qt::ISODate);
  (void)state.value(QStringLiteral("update/lastStatus")).toString().left(200);
  (void)state.value(QStringLiteral("update/dismissed")).toString();
  (void)state.value(QStringLiteral("dismissedAnnounce")).toString();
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
