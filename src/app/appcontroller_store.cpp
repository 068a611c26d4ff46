#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "model/datafolder.h"
#include "model/util_ids.h"
#include "platform/protecteddata.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "platform/setaside.h"

namespace davad {

namespace {

const QString kApp = QStringLiteral("app");

// 10,000 servers take 6 to 10 MB: room for some 25 subscriptions that large.
constexpr qint64 kStoreLimit = qint64(256) << 20;

QString storePath(const QString& dataDir) {
  return QDir(dataDir).filePath(datafolder::kStore);
}

}  // namespace

void AppController::load() {
  const QString path = storePath(m_dataDir);
  // Only a missing store is a fresh start; one that is there but cannot be
  // read (a lock at logon, a permission problem) must survive this run.
  if (!QFileInfo::exists(path))
    return;
  // The store stays as it is and this run saves nothing. Said once, on the
  // first turn of the event loop, when the window that shows it is there.
  const auto leaveStore = [this](const QString& text) {
    m_storeLocked = true;
    addLog(kApp, text);
    QMetaObject::invokeMethod(
        this, [this, text] { Q_EMIT notice(text, true); }, Qt::QueuedConnection);
  };
  // Anything but a regular file of sane size (a pipe, a device, a folder)
  // is left as it is too. A file cut short or replaced while it is read
  // gives cut bytes, and so an unreadable store that is set aside.
  std::optional<QByteArray> envelope = platform::readRegularFile(path, kStoreLimit);
  if (!envelope) {
    leaveStore(
        QStringLiteral("Не удалось открыть сохранённые данные — файл оставлен как есть, изменения "
                       "этого запуска не сохранятся"));
    return;
  }

  std::optional<StoreDocument> document;
  platform::readProtectedData(*envelope,
                              [&document](QByteArrayView json) { document = readStoreJson(json); });
  envelope.reset();
  if (!document) {
    const QString setAside = platform::setAside(path);
    if (setAside.isEmpty()) {
      leaveStore(
          QStringLiteral("Не удалось прочитать сохранённые данные и отложить их — файл оставлен как "
                         "есть, изменения этого запуска не сохранятся"));
      return;
    }
    addLog(kApp, QStringLiteral("Не удалось прочитать сохранённые данные — начинаем с чистого листа; "
                                "они сохранены в файле %1")
                     .arg(QDir::toNativeSeparators(setAside)));
    return;
  }

  m_settings = document->settings;
  m_localAuthInit = document->localAuthInit;
  m_localAuthAuto = document->localAuthAuto;
  m_subscriptions = document->subscriptions;
  m_profiles = document->profiles;
  m_profileIndexValid = false;
  m_selectedId = document->selectedId;
}

void AppController::saveNow() {
  // Refused by design; the user was told so at start.
  if (m_storeLocked)
    return;
  const StoreDocument document{m_settings,      m_localAuthInit, m_localAuthAuto,
                               m_subscriptions, m_profiles,      m_selectedId};
  // Never written unprotected: without the envelope the old file stays.
  const QByteArray envelope = platform::protectData(storeJson(document));
  if (envelope.isEmpty()) {
    reportSaveFailure(QStringLiteral("защита данных недоступна"));
    return;
  }
  if (!platform::replaceFile(storePath(m_dataDir), envelope))
    reportSaveFailure(QStringLiteral("файл не удалось записать"));
}

void AppController::scheduleSave() {
  m_saveTimer->start();
}

void AppController::reportSaveFailure(const QString& reason) {
  if (m_saveFailureReported)
    return;
  m_saveFailureReported = true;
  addLog(kApp, QStringLiteral("Не удалось сохранить данные: %1").arg(reason));
  Q_EMIT notice(QStringLiteral("Не удалось сохранить данные"), true);
}

void AppController::ensureLocalAuth() {
  if (m_localAuthInit)
    return;
  m_localAuthInit = true;
  if (m_settings.proxyUser.isEmpty() && m_settings.proxyPass.isEmpty()) {
    m_settings.proxyUser = QStringLiteral("davad");
    m_settings.proxyPass = randomId(12);
    m_localAuthAuto = true;
  }
  m_saveTimer->start();
}

}  // namespace davad
