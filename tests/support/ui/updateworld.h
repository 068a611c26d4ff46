#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "ed25519signer.h"
#include "update/manifest.h"
#include "update/updateinstaller.h"
#include "update/updater.h"
#include "updatesite.h"

namespace davad::test {

// A real Updater and UpdateInstaller on the local HTTPS update site, signed
// with the test publisher key, so the update views meet every state the
// way the product reaches it. Set up while it lives: the trusted domains,
// the manifest address and the built-in keys point at the site.
class UpdateWorld {
 public:
  // How the installer's download answers.
  enum class Download { Whole, Stalled, Missing };

  UpdateWorld();
  ~UpdateWorld();
  UpdateWorld(const UpdateWorld&) = delete;
  UpdateWorld& operator=(const UpdateWorld&) = delete;

  Updater* updater() const { return m_updater.get(); }
  UpdateInstaller* installer() const { return m_installer.get(); }

  // A release of `version` whose installer lies on the site.
  update::Release releaseOf(const QString& version, bool critical = false) const;
  void serveInstaller(const QString& version, Download how);
  // Publishes a signed manifest offering the release and lets the updater
  // find it; fails the running test when it does not.
  void offer(const update::Release& release);
  void offer(const QString& version, bool critical = false) { offer(releaseOf(version, critical)); }
  // Starts the installer on `release` and waits for `until`.
  void startInstaller(const update::Release& release, UpdateInstaller::State until, bool autoLaunch = true);

 private:
  UpdateSite m_site;
  QTemporaryDir m_root;
  Ed25519Signer m_publisher;
  QByteArray m_body;
  std::unique_ptr<Updater> m_updater;
  std::unique_ptr<UpdateInstaller> m_installer;
};

}  // namespace davad::test
