#include <QTime>

#include "app/appcontroller.h"
#include "app/logline.h"

namespace davad {

void AppController::addLog(const QString& source, const QString& text) {
  const QString line = formatLogLine(QTime::currentTime(), source, text);
  m_logLines.append(line);
  if (m_logLines.size() > kLogCapacity)
    m_logLines.remove(0, m_logLines.size() - kLogCapacity);
  Q_EMIT logAdded(line);

  if (!m_realityWarned && isRealityRejection(source, text)) {
    m_realityWarned = true;
    Q_EMIT notice(
        QStringLiteral("Сервер не принял Reality-подключение ядра sing-box. Выберите ядро «Авто» или "
                       "«Xray» в настройках."),
        true);
  }
}

void AppController::clearLogs() {
  m_logLines.clear();
}

}  // namespace davad
