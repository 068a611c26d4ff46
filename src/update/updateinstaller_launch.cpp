#include "update/updateinstaller.h"

#include "update/installerfile.h"

#include "platform/direntry.h"
#include "platform/readlockedfile.h"
#include "platform/regularfile.h"
#include "platform/shellopen.h"

#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

// The installer's silent-update switches.
const QString kInstallerArguments = u"/SILENT /SP- /SUPPRESSMSGBOXES /NORESTART /DAVADUPDATE=1"_s;
constexpr quint32 kErrorCancelled = 1223;

}  // namespace

void UpdateInstaller::verified() {
  if (m_autoLaunch) {
    launch();
    return;
  }
  setState(Ready, u"Версия %1 скачана и проверена"_s.arg(m_release.version));
}

void UpdateInstaller::launch() {
  setState(Launching, u"Запуск установки…"_s);
  // Held from the last hash to the start, so what runs is what was proved.
  platform::ReadLockedFile held(m_readyPath);
  if (!held.isOpen()) {
    fail(u"Не удалось открыть установщик для проверки"_s, u"CreateFileW: ошибка %1"_s.arg(held.error()));
    return;
  }
  if (platform::regularFileSha256(m_readyPath, update::kInstallerMaxBytes) != m_release.sha256.toLower()) {
    held.close();
    platform::removeEntry(m_readyPath);
    fail(u"Установщик был изменён до запуска — обновление отменено"_s,
         u"SHA-256 не совпал перед запуском ShellExecuteEx"_s);
    return;
  }
  const platform::ShellStart start = platform::shellOpen(m_readyPath, kInstallerArguments);
  held.close();
  if (!start.started) {
    if (start.error == kErrorCancelled)
      fail(u"Запрос прав администратора отклонён — обновление не установлено"_s,
           u"окно UAC закрыто без согласия"_s);
    else
      fail(u"Windows не дала запустить установщик (ошибка %1)"_s.arg(start.error),
           u"ShellExecuteEx: ошибка %1"_s.arg(start.error));
    return;
  }
  log(u"Обновление: установщик %1 запущен, приложение закрывается"_s.arg(QFileInfo(m_readyPath).fileName()));
  setState(Installing,
           u"Идёт установка версии %1 — приложение закроется и запустится снова"_s.arg(m_release.version));
  m_quitTimer->start();
}

}  // namespace davad
