#include "update/updater.h"

#include "import/netpolicy.h"
#include "model/textcut.h"
#include "platform/persistentstate.h"
#include "update/download_p.h"
#include "update/manifest_p.h"
#include "update/redirectfollower.h"
#include "update/signature.h"
#include "update/testhooks.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace davad {

namespace update {
const QString kDefaultUrl = u"https://"_s + netpolicy::kSiteDomain + u"/vodevuvo/latest.json"_s;
}  // namespace update

namespace {

constexpr int kFirstCheckMs = 15000;
constexpr int kCheckEveryMs = 12 * 60 * 60 * 1000;
constexpr int kWatchdogSeconds = 20;
constexpr qint64 kManifestCap = update::kManifestMaxBytes;
constexpr qint64 kSignatureCap = update::kSignatureMaxBytes;

// The highest version any verified manifest named, in "state.ini".
const QString kHighestVersionKey = u"update/highestVersion"_s;

// The watchdog's mark on the reply it aborts.
const char* const kTimedOut = "davadTimedOut";

QString g_manifestUrlOverride;

QString manifestAddress() {
  return g_manifestUrlOverride.isEmpty() ? update::kDefaultUrl : g_manifestUrlOverride;
}

Updater::Fetched failed(const Updater::Fetched& base, const QString& label, const QString& userPart,
                        const QString& logPart) {
  Updater::Fetched fetched = base;
  fetched.error = u"Не удалось проверить обновления: "_s + userPart;
  fetched.detail = u"%1: %2"_s.arg(label, logPart);
  return fetched;
}

Updater::Fetched readFinished(QNetworkReply* reply, qint64 cap, const QString& label) {
  Updater::Fetched fetched;
  fetched.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = cutText(reply->errorString(), update::kNetworkTextMaxChars);
  const QString badRedirect = reply->property(update::kBadRedirect).toString();

  if (reply->property(update::kTooLarge).toBool())
    return failed(fetched, label, u"%1 слишком большой"_s.arg(label), u"больше %1 байт"_s.arg(cap));
  if (!badRedirect.isEmpty())
    return failed(fetched, label, u"сервер переадресовал на чужой адрес"_s,
                  u"переадресация на недопустимый адрес %1"_s.arg(badRedirect));
  if (reply->property(update::kTooManyRedirects).toBool())
    return failed(fetched, label, u"слишком много переадресаций"_s,
                  u"больше %1 переадресаций"_s.arg(update::kMaxRedirects));
  if (reply->property(kTimedOut).toBool() || error == QNetworkReply::OperationCanceledError ||
      error == QNetworkReply::TimeoutError)
    return failed(fetched, label, u"сервер не ответил вовремя"_s,
                  u"нет ответа за %1 с"_s.arg(kWatchdogSeconds));
  if (error != QNetworkReply::NoError && fetched.httpStatus == 0)
    return failed(fetched, label, u"нет связи с сервером"_s, u"нет связи: %1"_s.arg(errorText));
  if (fetched.httpStatus < 200 || fetched.httpStatus > 299)
    return failed(fetched, label, u"сервер ответил ошибкой %1"_s.arg(fetched.httpStatus),
                  u"ответ сервера HTTP %1"_s.arg(fetched.httpStatus));
  if (error != QNetworkReply::NoError)
    return failed(fetched, label, u"связь прервалась"_s, u"обрыв: %1"_s.arg(errorText));
  fetched.ok = true;
  fetched.body = reply->read(cap + 1);
  return fetched;
}

}  // namespace

Updater::Updater(QObject* parent)
    : QObject(parent),
      m_manager(new QNetworkAccessManager(this)),
      m_timer(new QTimer(this)),
      m_watchdog(new QTimer(this)),
      m_platform(update::currentPlatform()),
      m_currentVersion(QStringLiteral(DAVAD_VERSION)) {
  m_manager->setProxy(QNetworkProxy::NoProxy);
  m_timer->setObjectName(u"updateScheduleTimer"_s);
  m_watchdog->setObjectName(u"updateWatchdog"_s);
  m_watchdog->setSingleShot(true);
  m_watchdog->setInterval(kWatchdogSeconds * 1000);
  connect(m_timer, &QTimer::timeout, this, &Updater::onScheduleTick);
  connect(m_watchdog, &QTimer::timeout, this, [this] {
    if (m_reply)
      update::abortMarked(m_reply, kTimedOut, true);
  });
}

Updater::~Updater() = default;

void Updater::startSchedule() {
  m_timer->start(kFirstCheckMs);
}

void Updater::onScheduleTick() {
  m_timer->setInterval(kCheckEveryMs);
  check(false);
}

void Updater::check(bool manual) {
  if (m_reply) {
    m_manualRequested = m_manualRequested || manual;
    return;
  }
  m_manualRequested = manual;
  const QUrl url(manifestAddress());
  fetch(url, kManifestCap, u"файл версий"_s,
        [this, url](const Fetched& fetched) { onManifest(url, fetched); });
}

void Updater::restoreLastCheck(const QDateTime& when, const QString& text) {
  if (m_lastCheck.isValid() || !when.isValid())
    return;
  m_lastCheck = when;
  m_lastCheckText = cutText(text, update::kNetworkTextMaxChars);
}

void Updater::setPlatform(const QString& platformId, bool debianLike) {
  m_platform = platformId;
  m_debianLike = debianLike;
}

QUrl Updater::sourceUrl() const {
  return QUrl(update::kDefaultUrl);
}

void Updater::fetch(const QUrl& url, qint64 cap, const QString& label, const Completion& done) {
  const QNetworkProxy proxy = update::proxyFor(url, proxyProvider);
  log(u"Обновления: загрузка: %1 %2 (%3)"_s.arg(label, url.toString(), update::routeText(proxy)));

  const bool wasChecking = checking();
  // The watchdog counts from the first request, so a download that keeps
  // trickling in or keeps being redirected still ends in time.
  m_watchdog->start();
  auto* follower = new RedirectFollower(
      [this, proxy](const QUrl& hop) {
        QNetworkRequest outgoing = update::downloadRequest(
            hop, u"VodevUVO/%1 (%2)"_s.arg(m_currentVersion, update::platformTitle(m_platform)).toLatin1());
        outgoing.setTransferTimeout(kWatchdogSeconds * 1000);
        m_manager->setProxy(proxy);
        return m_manager->get(outgoing);
      },
      update::vetRedirect, this);
  connect(follower, &RedirectFollower::hopSent, this, [this, cap](QNetworkReply* reply) {
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, reply, [reply, cap] {
      if (reply->bytesAvailable() > cap)
        update::abortMarked(reply, update::kTooLarge, true);
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64) {
      if (received > cap)
        update::abortMarked(reply, update::kTooLarge, true);
    });
  });
  connect(follower, &RedirectFollower::headersReceived, this, [cap](QNetworkReply* reply) {
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > cap)
      update::abortMarked(reply, update::kTooLarge, true);
  });
  connect(follower, &RedirectFollower::finished, this,
          [=, this](QNetworkReply* reply) { onFetched(reply, cap, label, done); });
  follower->start(url);
  if (!wasChecking)
    Q_EMIT checkingChanged();
}

void Updater::onFetched(QNetworkReply* reply, qint64 cap, const QString& label, const Completion& done) {
  reply->deleteLater();
  if (reply != m_reply)
    return;
  m_reply = nullptr;
  m_watchdog->stop();
  done(readFinished(reply, cap, label));
}

void Updater::onManifest(const QUrl& manifestUrl, const Fetched& fetched) {
  if (!fetched.ok) {
    complete(Failed, fetched.error, fetched.detail);
    return;
  }
  QUrl signatureUrl = manifestUrl;
  signatureUrl.setPath(manifestUrl.path(QUrl::FullyEncoded) + u".sig"_s);
  const QByteArray manifest = fetched.body;
  fetch(signatureUrl, kSignatureCap, u"файл подписи"_s,
        [this, manifest](const Fetched& signature) { onSignature(manifest, signature); });
}

void Updater::onSignature(const QByteArray& manifest, const Fetched& fetched) {
  if (!fetched.ok && fetched.httpStatus == 404) {
    complete(NotOffered, u"Файл версий не подписан — обновление не предлагается"_s,
             u"нет файла подписи latest.json.sig (HTTP 404) — файл версий не читается"_s);
    return;
  }
  if (!fetched.ok) {
    complete(Failed, fetched.error, fetched.detail);
    return;
  }
  const update::SignatureCheck signature =
      update::verifyManifest(manifest, fetched.body, update::trustedKeys());
  if (!signature.ok) {
    complete(NotOffered, u"Файл версий не прошёл проверку подписи — обновление не предлагается"_s,
             u"подпись файла версий не принята: %1"_s.arg(signature.error));
    return;
  }
  log(u"Обновления: подпись файла версий подтверждена (ключ %1)"_s.arg(signature.keyIndex + 1));
  onSigned(manifest);
}

void Updater::onSigned(const QByteArray& manifest) {
  const update::ParsedLatest parsed = update::parseLatest(manifest, m_platform, m_debianLike);
  switch (parsed.kind) {
    case update::ParsedLatest::BadSection:
      complete(NotOffered, u"Файл версий не прошёл проверку — обновление не предлагается"_s,
               u"раздел «%1» пропущен: %2"_s.arg(m_platform, parsed.error));
      return;
    case update::ParsedLatest::NoSection:
      complete(NotOffered, u"Новых версий для %1 пока нет"_s.arg(update::platformTitle(m_platform)),
               u"%1 — обновлений нет"_s.arg(parsed.error));
      return;
    case update::ParsedLatest::Ok:
      break;
    default:  // BadFile
      complete(Failed, u"Не удалось проверить обновления: файл версий повреждён"_s,
               u"файл версий не прочитан: %1"_s.arg(parsed.error));
      return;
  }

  const update::Release& release = parsed.release;
  if (!parsed.error.isEmpty())
    log(u"Обновления: "_s + parsed.error);
  // A signed manifest never expires: one replayed from an older release must
  // not take back what a newer one offered.
  const QString highest = platform::persistentValue(kHighestVersionKey).toString();
  const int againstHighest = update::compareVersions(release.version, highest);
  if (againstHighest < 0) {
    complete(Failed, u"Не удалось проверить обновления: файл версий устарел"_s,
             u"файл версий %1 старее уже проверенного %2 — пропущен"_s.arg(release.version, highest));
    return;
  }
  if (againstHighest > 0)
    platform::setPersistentValue(kHighestVersionKey, release.version);
  if (update::compareVersions(release.version, m_currentVersion) <= 0) {
    complete(UpToDate, u"Установлена последняя версия"_s,
             u"в файле версия %1, у нас %2 — обновлений нет"_s.arg(release.version, m_currentVersion));
    return;
  }
  if (m_release != release) {
    m_release = release;
    Q_EMIT releaseChanged();
  }
  complete(Available, u"Доступна версия %1"_s.arg(release.version),
           u"доступна версия %1 (у нас %2)%3: %4"_s.arg(
               release.version, m_currentVersion, release.critical ? u", важное обновление"_s : QString(),
               release.url));
}

void Updater::complete(Outcome outcome, const QString& userText, const QString& logText) {
  if ((outcome == UpToDate || outcome == NotOffered) && m_release) {
    m_release.reset();
    Q_EMIT releaseChanged();
  }
  m_outcome = outcome;
  m_lastCheckText = userText;
  m_lastCheck = QDateTime::currentDateTime();
  log(u"Обновления: "_s + logText);
  const bool manual = m_manualRequested;
  m_manualRequested = false;
  Q_EMIT checkingChanged();
  Q_EMIT finished(manual);
}

void Updater::log(const QString& text) {
  Q_EMIT logLine(text);
}

namespace update::testhooks {

void setManifestUrl(const QString& url) {
  g_manifestUrlOverride = url;
}

void forgetHighestVersion() {
  platform::setPersistentValue(kHighestVersionKey, QString());
}

}  // namespace update::testhooks

}  // namespace davad
