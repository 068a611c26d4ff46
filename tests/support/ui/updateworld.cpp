#include "updateworld.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "testmain.h"
#include "update/testhooks.h"
#include "waits.h"

using namespace Qt::StringLiterals;

namespace davad::test {

namespace {

const QString kManifestPath = u"/vodevuvo/latest.json"_s;

QByteArray installerBody() {
  QFile file(QStringLiteral(DAVAD_FAKE_INSTALLER));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString installerPath(const QString& version) {
  return u"/dl/DavadVPN-Setup-%1.exe"_s.arg(version);
}

}  // namespace

UpdateWorld::UpdateWorld() : m_publisher(fixtureSeed(u"publisher"_s)), m_body(installerBody()) {
  UpdateSite::trustCertificate();
  netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s, netpolicy::kSiteDomain});
  update::testhooks::setManifestUrl(m_site.url(kManifestPath));
  update::testhooks::setBuiltInKeys({m_publisher.publicKeyBase64()});
  update::testhooks::forgetHighestVersion();
  m_updater = std::make_unique<Updater>();
  m_installer = std::make_unique<UpdateInstaller>(m_root.path() + u"/updates"_s);
}

UpdateWorld::~UpdateWorld() {
  m_installer.reset();
  m_updater.reset();
  netpolicy::testhooks::resetTrustedDomains();
  update::testhooks::setManifestUrl({});
  update::testhooks::resetBuiltInKeys();
}

update::Release UpdateWorld::releaseOf(const QString& version, bool critical) const {
  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex());
  return {version, m_site.url(installerPath(version)), sha, u"Исправления"_s, critical, QString()};
}

void UpdateWorld::serveInstaller(const QString& version, Download how) {
  UpdateSite::Response response;
  response.body = m_body;
  switch (how) {
    case Download::Whole:
      break;
    case Download::Stalled:
      response.stall = true;
      response.chunked = true;
      break;
    case Download::Missing:
      response.status = 404;
      response.body = "not found";
      break;
  }
  m_site.setResponse(installerPath(version), response);
}

void UpdateWorld::offer(const update::Release& release) {
  QJsonObject section{{u"version"_s, release.version},
                      {u"url"_s, release.url},
                      {u"sha256"_s, release.sha256},
                      {u"notes"_s, release.notes},
                      {u"critical"_s, release.critical}};
  QJsonObject root{{u"windows"_s, section}};
  if (!release.channel.isEmpty())
    root.insert(u"channel"_s, release.channel);
  const QByteArray manifest = QJsonDocument(root).toJson();
  m_site.serve(kManifestPath, manifest);
  m_site.serve(kManifestPath + u".sig"_s, m_publisher.signatureFile(manifest));
  serveInstaller(release.version, Download::Whole);
  QSignalSpy finished(m_updater.get(), &Updater::finished);
  m_updater->check(true);
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY2(m_updater->release() && m_updater->release()->version == release.version,
           qPrintable(m_updater->lastCheckText()));
}

void UpdateWorld::startInstaller(const update::Release& release, UpdateInstaller::State until,
                                 bool autoLaunch) {
  m_installer->start(release, autoLaunch);
  QTRY_COMPARE_WITH_TIMEOUT(m_installer->state(), until, kWaitMs);
}

}  // namespace davad::test
