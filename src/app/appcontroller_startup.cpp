#include <QDateTime>
#include <QDir>

#include "app/appcontroller.h"
#include "app/resumemarker.h"
#include "model/datafolder.h"
#include "platform/direntry.h"
#include "platform/persistentstate.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "platform/systemproxy.h"

namespace davad {

namespace {

QString markerPath(const QString& dataDir) {
  return QDir(dataDir).filePath(datafolder::kResumeMarker);
}

}  // namespace

void AppController::runStartupTasks() {
  // That file keeps the user's own proxy settings while the client's is set.
  for (const platform::UnreadableState& file : platform::unreadableState()) {
    const QString path = QDir::toNativeSeparators(file.path);
    addLog(QStringLiteral("app"),
           file.setAsideAs.isEmpty()
               ? QStringLiteral(
                     "Не удалось прочитать файл состояния %1 — начинаем без него; если прокси Windows "
                     "указывает на это приложение, отключите его вручную")
                     .arg(path)
               : QStringLiteral("Не удалось прочитать файл состояния %1 — он отложен как %2; если прокси "
                                "Windows указывает на это приложение, отключите его вручную")
                     .arg(path, QDir::toNativeSeparators(file.setAsideAs)));
  }
  if (m_status == ConnStatus::Disconnected && platform::isStaleSystemProxy()) {
    platform::clearSystemProxy(platform::ProxyClear::IfOurs);
    addLog(QStringLiteral("app"), QStringLiteral("Убран системный прокси, оставшийся от прошлого запуска"));
  }
  // Read only as a small regular file: a pipe at the name would hold the
  // start up, a link to a device feed it without end. Whatever stands there
  // goes, as an entry.
  const QString marker = markerPath(m_dataDir);
  const std::optional<QByteArray> content = platform::readRegularFile(marker, resume::kMaxBytes);
  platform::removeEntry(marker);
  const bool resumed = content && resume::isFresh(*content, QDateTime::currentMSecsSinceEpoch());
  if (resumed)
    addLog(QStringLiteral("app"),
           QStringLiteral("Подключение было активно перед обновлением — подключаемся снова"));
  // A connection running before a self-update comes back even without auto-connect.
  if ((resumed || m_settings.autoConnect) && m_status == ConnStatus::Disconnected &&
      profileById(m_selectedId))
    connectSelected();
}

void AppController::writeResumeMarker() {
  if (m_status != ConnStatus::Connecting && m_status != ConnStatus::Connected)
    return;
  platform::replaceFile(markerPath(m_dataDir), resume::markerContent(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace davad
