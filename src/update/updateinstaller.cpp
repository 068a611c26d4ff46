#include "update/updateinstaller.h"

#include "model/datafolder.h"
#include "model/textcut.h"
#include "platform/direntry.h"
#include "platform/regularfile.h"
#include "update/download_p.h"
#include "update/downloadprogress_p.h"
#include "update/installerfile.h"
#include "update/redirectfollower.h"
#include "update/testhooks.h"
#include "update/verifiedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kStallSeconds = 60;
constexpr int kQuitDelayMs = 300;

// The write error's mark on the reply it aborts.
const char* const kWriteError = "davadWriteError";

qint64 g_capOverride = 0;

qint64 installerCap() {
  return g_capOverride > 0 ? g_capOverride : update::kInstallerMaxBytes;
}

bool isSuccess(int status) {
  return status >= 200 && status <= 299;
}

int httpStatus(QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

UpdateInstaller::UpdateInstaller(const QString& dir, QObject* parent)
    : QObject(parent),
      m_dir(dir),
      m_platform(update::currentPlatform()),
      m_manager(new QNetworkAccessManager(this)),
      m_stallTimer(new QTimer(this)),
      m_quitTimer(new QTimer(this)) {
  m_manager->setProxy(QNetworkProxy::NoProxy);
  // Our own timer rather than the request's transfer timeout, so it has a name.
  m_stallTimer->setObjectName(u"installerStallTimer"_s);
  m_stallTimer->setSingleShot(true);
  m_stallTimer->setInterval(kStallSeconds * 1000);
  connect(m_stallTimer, &QTimer::timeout, this, [this] {
    if (m_reply)
      m_reply->abort();
  });
  m_quitTimer->setObjectName(u"installerQuitTimer"_s);
  m_quitTimer->setSingleShot(true);
  m_quitTimer->setInterval(kQuitDelayMs);
  connect(m_quitTimer, &QTimer::timeout, this, [this] { Q_EMIT quitRequested(false); });
}

UpdateInstaller::~UpdateInstaller() = default;

void UpdateInstaller::start(const update::Release& release, bool autoLaunch) {
  if (m_state == Downloading || m_state == Verifying || m_state == Launching)
    return;
  m_release = release;
  m_autoLaunch = autoLaunch;
  m_percent = -1;
  m_readyPath.clear();

  const QString name = update::installerFileName(release.url, m_platform);
  if (name.isEmpty() || !update::isSha256Hex(release.sha256) || !update::isTrustedDownloadUrl(release.url)) {
    fail(u"Не удалось обновить: ссылка на установщик не подходит"_s,
         u"ссылка %1 не подходит (имя файла, домен или SHA-256)"_s.arg(
             cutText(release.url, update::kNetworkTextMaxChars)));
    return;
  }
  // The folder is the client's own: a link there would lead the download, and
  // the clean-up below, into another folder.
  const platform::OwnFolder folder = platform::makeOwnFolder(QFileInfo(m_dir).absolutePath(), m_dir);
  if (folder.state == platform::OwnFolder::Blocked) {
    fail(u"Не удалось обновить: нет доступа к папке загрузок"_s, platform::blockedFolderText(folder));
    return;
  }
  if (folder.state != platform::OwnFolder::Ready) {
    fail(u"Не удалось обновить: нет доступа к папке загрузок"_s,
         u"не создаётся папка %1"_s.arg(QDir::toNativeSeparators(m_dir)));
    return;
  }
  cleanDirectory(name);

  const QString target = QDir(m_dir).filePath(name);
  // Only a file of our own download counts, never what a link there names.
  if (!platform::isLinkEntry(target) &&
      platform::regularFileSha256(target, update::kInstallerMaxBytes) == release.sha256.toLower()) {
    m_readyPath = target;
    log(u"Обновление: %1 уже скачан и проверен"_s.arg(name));
    verified();
    return;
  }
  platform::removeEntry(target);

  auto file = std::make_unique<update::VerifiedFile>();
  QString error;
  if (!file->open(target, &error)) {
    fail(u"Не удалось обновить: нет доступа к папке загрузок"_s, error);
    return;
  }
  m_file = std::move(file);
  download();
}

void UpdateInstaller::setState(State state, const QString& text) {
  m_state = state;
  m_statusText = text;
  Q_EMIT changed();
}

void UpdateInstaller::cleanDirectory(const QString& keep) const {
  const QDir dir(m_dir);
  // Only our own folder: a mistaken path must never empty someone else's.
  if (!dir.exists() || dir.dirName() != datafolder::kUpdatesFolder)
    return;
  // System entries too: on Windows files marked so, here also pipes, sockets,
  // devices and dangling links; nothing planted beside the installer may stay.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName() == keep)
      continue;
    // A link goes as a link, also inside a folder; its target is not ours.
    platform::removeTree(entry.absoluteFilePath());
  }
}

void UpdateInstaller::download() {
  const QUrl url(m_release.url);
  const QNetworkProxy proxy = update::proxyFor(url, proxyProvider);
  m_manager->setProxy(proxy);
  log(u"Обновление: скачивание %1 (%2)"_s.arg(m_release.url, update::routeText(proxy)));
  auto* follower = new RedirectFollower(
      [this](const QUrl& hop) {
        QNetworkRequest outgoing =
            update::downloadRequest(hop, u"VodevUVO/%1"_s.arg(QStringLiteral(DAVAD_VERSION)).toLatin1());
        // The bytes as stored: a compressed answer that the toolkit decodes on the
        // fly carries no length we could check them or the percentage against.
        outgoing.setRawHeader("Accept-Encoding", "identity");
        return m_manager->get(outgoing);
      },
      update::vetRedirect, this);
  connect(follower, &RedirectFollower::hopSent, this, [this](QNetworkReply* reply) {
    m_reply = reply;
    m_stallTimer->start();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
      if (reply == m_reply)
        onReadyRead();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
      if (reply == m_reply)
        onProgress(received, total);
    });
  });
  connect(follower, &RedirectFollower::headersReceived, this, &UpdateInstaller::onHeaders);
  connect(follower, &RedirectFollower::finished, this, &UpdateInstaller::onFinished);
  follower->start(url);
  setState(Downloading, u"Скачивание…"_s);
}

void UpdateInstaller::onHeaders(QNetworkReply* reply) {
  if (reply != m_reply)
    return;
  m_stallTimer->start();
  if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > installerCap())
    update::abortMarked(reply, update::kTooLarge, true);
}

void UpdateInstaller::onProgress(qint64 received, qint64 total) {
  m_stallTimer->start();
  const update::DownloadProgress progress = update::downloadProgress(received, total);
  if (total >= 1 && progress.percent == m_percent)
    return;
  m_percent = progress.percent;
  setState(Downloading, progress.text);
}

void UpdateInstaller::onReadyRead() {
  if (!m_reply || !m_file)
    return;
  if (!isSuccess(httpStatus(m_reply))) {
    // An error page is never part of the installer.
    m_reply->readAll();
    return;
  }
  const QByteArray data = m_reply->readAll();
  if (data.isEmpty())
    return;
  QString error;
  if (!m_file->write(data, installerCap(), &error)) {
    update::abortMarked(m_reply, kWriteError, error);
    return;
  }
  // The toolkit holds its own progress signal back for a tenth of a second, so
  // a body that arrives in one burst and then stalls would show none.
  const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
  onProgress(m_file->written(), length.isValid() ? length.toLongLong() : -1);
}

void UpdateInstaller::onFinished(QNetworkReply* reply) {
  reply->deleteLater();
  if (reply != m_reply)
    return;
  if (reply->error() == QNetworkReply::NoError)
    onReadyRead();
  m_reply = nullptr;
  m_stallTimer->stop();

  const int status = httpStatus(reply);
  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = cutText(reply->errorString(), update::kNetworkTextMaxChars);
  const QString badRedirect = reply->property(update::kBadRedirect).toString();
  const QString writeError = reply->property(kWriteError).toString();
  const auto failDownload = [this](const QString& userPart, const QString& logText) {
    fail(u"Не удалось скачать обновление: "_s + userPart, logText);
  };

  if (reply->property(update::kTooLarge).toBool())
    failDownload(u"файл слишком большой"_s, u"установщик больше %1 МБ"_s.arg(installerCap() / kMiB));
  else if (!badRedirect.isEmpty())
    failDownload(u"сервер переадресовал на чужой адрес"_s,
                 u"переадресация на недопустимый адрес %1"_s.arg(badRedirect));
  else if (!writeError.isEmpty())
    failDownload(writeError, writeError);
  else if (reply->property(update::kTooManyRedirects).toBool() ||
           error == QNetworkReply::TooManyRedirectsError)
    failDownload(u"слишком много переадресаций"_s, u"больше %1 переадресаций"_s.arg(update::kMaxRedirects));
  else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    failDownload(u"связь прервалась"_s, u"нет данных %1 с"_s.arg(kStallSeconds));
  else if (error != QNetworkReply::NoError && status == 0)
    failDownload(u"нет связи с сервером"_s, u"нет связи: %1"_s.arg(errorText));
  else if (!isSuccess(status))
    failDownload(u"сервер ответил ошибкой %1"_s.arg(status), u"ответ сервера HTTP %1"_s.arg(status));
  else if (error != QNetworkReply::NoError)
    failDownload(u"связь прервалась"_s, u"обрыв: %1"_s.arg(errorText));
  else
    verify(reply);
}

void UpdateInstaller::verify(QNetworkReply* reply) {
  setState(Verifying, u"Проверка файла…"_s);
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  QString error;
  const bool ok = m_file->finish(m_release.sha256, length.isValid() ? length.toLongLong() : -1, &error);
  const QString path = m_file->path();
  m_file.reset();
  if (!ok) {
    fail(u"Скачанный файл не прошёл проверку — обновление отменено"_s, error);
    return;
  }
  m_readyPath = path;
  log(u"Обновление: %1 скачан, SHA-256 совпадает с подписанным файлом версий"_s.arg(
      QFileInfo(path).fileName()));
  verified();
}

void UpdateInstaller::fail(const QString& userText, const QString& logText) {
  m_file.reset();
  log(u"Обновление: "_s + logText);
  setState(Failed, userText);
}

void UpdateInstaller::log(const QString& text) {
  Q_EMIT logLine(text);
}

namespace update::testhooks {

void setInstallerCap(qint64 bytes) {
  g_capOverride = bytes;
}

}  // namespace update::testhooks

}  // namespace davad
