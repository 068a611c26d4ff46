#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/activeconnection.h"
#include "app/connstatus.h"
#include "app/serviceop.h"
#include "gen/genenv.h"
#include "model/corekind.h"
#include "model/deviceinfo.h"
#include "model/models.h"

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;
class QThread;
class QTimer;

namespace davad {

class Backend;
class DelayTester;
class LocalBackend;
class ServiceBackend;
class TrafficMonitor;
class UpdateInstaller;
class Updater;
struct ParsedBody;
struct ProcSpec;

namespace platform {
class SystemEvents;
}
namespace testhooks {
struct ControllerSteps;
}

// The one object that owns the client's state and services: profiles,
// subscriptions and settings with their store, the connection over the local
// or the service backend, the log and the core versions. Views read it through
// the accessors, call its operations and redraw from its signals; they never
// change its state directly. Everything runs on the GUI thread.
class AppController : public QObject {
  Q_OBJECT

 public:
  explicit AppController(QObject* parent = nullptr);
  ~AppController() override;

  // At the application's about-to-quit: stops the connection and writes the store.
  void shutdown();

  const QList<Profile>& profiles() const { return m_profiles; }
  const QList<Subscription>& subscriptions() const { return m_subscriptions; }
  const AppSettings& settings() const { return m_settings; }
  bool localAuthAuto() const { return m_localAuthAuto; }
  const DeviceInfo& deviceInfo() const { return m_deviceInfo; }
  const QString& selectedId() const { return m_selectedId; }
  ConnStatus status() const { return m_status; }
  const QString& activeProfileId() const { return m_active.profileId; }
  const QString& activeCore() const { return m_active.core; }
  const QString& activeMode() const { return m_active.mode; }
  const QString& statusText() const { return m_statusText; }
  const QDateTime& connectedSince() const { return m_connectedSince; }
  bool reconnectPending() const { return m_reconnectPending; }
  bool serviceInstalled() const { return m_serviceInstalled; }
  ServiceOp serviceOp() const { return m_serviceOp; }
  const QHash<QString, int>& latency() const { return m_latency; }
  const QStringList& logLines() const { return m_logLines; }
  bool elevated() const { return m_elevated; }
  bool serviceAvailable() const;
  Updater* updater() const { return m_updater; }
  UpdateInstaller* installer() const { return m_installer; }

  // The profile with this id, or null; valid until the profile list changes.
  const Profile* profileById(const QString& id) const;
  // The first subscription with this id, or null.
  const Subscription* subscriptionById(const QString& id) const;

  void clearLogs();

  // The version of a core: what the core printed, else what the service
  // reported; empty when neither is known yet.
  QString coreVersion(CoreKind core) const;

  // The settings the connection runs with: the stored ones with the login rules applied.
  AppSettings connectionSettings() const;

  // The connection: the user's requests and the waiting states.
  // An attempt already under way to the selected server is left to finish.
  void connectSelected();
  void toggleConnection();
  // True when the selection remade a connection that was up or being made:
  // that was the attempt on the new server, and a connect would be a second.
  bool selectProfile(const QString& id);
  // A server chosen in a list or the tray: selected, and connected to when
  // nothing runs. One attempt either way.
  void chooseServer(const QString& id);
  // "Connect" on a server: selected and connected to, a connection that is
  // up remade even when it runs on this server; one attempt either way, and
  // nothing when the server is gone.
  void connectServer(const QString& id);
  // The line shown while a connection waits for the service or a reconnect.
  QString pendingText() const;

  // Applies the keys a control edited; invalid values read back as defaults.
  // A change a running connection is built from restarts it 900 ms after the
  // last edit.
  void updateSettings(const QJsonObject& patch);

  // The privileged service: commands run elevated, one at a time, and report
  // their outcome as a notice.
  void installService();
  // Installs the service and connects as soon as it answers.
  void installServiceAndConnect();
  // Disconnects first when the service carries the connection.
  void uninstallService();
  // The answering service's version; empty when it is not available.
  QString serviceVersion() const;
  // The service answers with a version other than this client's.
  bool serviceOutdated() const;
  // The User-Agent subscription requests go out with when the settings name none.
  QString ownUserAgent() const;

  // Subscription refreshes. A manual one reports its outcome as a notice;
  // at most one refresh per subscription is in flight.
  void updateSubscription(const QString& id);
  void updateAllSubscriptions();

  // Import and list edits. Pasted text, dropped files and trusted deep links
  // enter through importText, which tells its outcome as one notice.
  void importText(const QString& text);
  // A blank name changes nothing; the provider's title no longer replaces it.
  void renameSubscription(const QString& id, const QString& name);
  // Removing the server or subscription of the running connection disconnects first.
  void removeProfile(const QString& id);
  void removeSubscription(const QString& id);

  // Latency. Servers are measured by short-lived probe cores, the running
  // connection through its own local port.
  void ping(const QStringList& ids);
  void pingAll();
  // Servers are queued or being probed.
  bool pinging() const;
  // Measures what is missing, then selects the fastest server.
  void selectFastest();
  // The main window is shown: the running connection is measured every 10 s.
  void setForeground(bool shown);

 Q_SIGNALS:
  void profilesChanged();
  void subscriptionsChanged();
  void settingsChanged();
  void connectionChanged();
  void serviceChanged();
  void latencyChanged(const QString& profileId);
  void activeLatencyChanged(int ms);
  void pingingChanged();
  void traffic(qint64 up, qint64 down, qint64 totalUp, qint64 totalDown);
  void logAdded(const QString& line);
  void notice(const QString& text, bool isError);
  void serviceRequired();

 private:
  // Tests drive some of the steps below through app/testhooks_p.h.
  friend struct testhooks::ControllerSteps;

  // The steps of the construction after which timers are made, in order.
  enum class TimerStage { Backends, SystemEvents, Latency, Load };
  enum class ServiceCommand { Install, Remove };
  enum class AfterCommand { Nothing, Connect };

  Subscription* subscriptionRef(const QString& id);
  // The generation of delayed work; every status change but Connected starts a new one.
  quint64 pingEpoch() const { return m_pingEpoch; }

  // The one road to a status change; entering an idle status clears the
  // data of the connection.
  void setStatus(ConnStatus status, const QString& text);
  // Appends a line to the log; `source` is "app" or the core or service that wrote it.
  void addLog(const QString& source, const QString& text);
  // SOCKS5 on 127.0.0.1:`port`, with the login the connection runs with.
  QNetworkProxy localProxy(int port) const;
  // For the client's own requests: the local port while connected, else none at all.
  QNetworkProxy requestProxy() const;

  // Construction and wiring.
  void createTimers(TimerStage stage);
  void wireBackend(Backend* backend);
  void onServiceAvailabilityChanged();
  void runStartupTasks();
  // Asked to quit for an update during a connection: the next start reconnects.
  void writeResumeMarker();
  // Every change of status and every new measurement cycle starts a new
  // generation; delayed work of an older one does nothing.
  void resetActivePing();

  // The connection's timers.
  void onReconnectTimer();
  void onStableTimer();
  void onRestartTimer();
  void onDataPathTimer();
  void onTunnelRetryTimer();

  // The connection's start and end: a restart stops what runs or is being
  // made first; the user's disconnect; the next automatic attempt, armed
  // unless none is left; a connection the service still runs, taken over.
  void restartSelected();
  void disconnectNow();
  bool scheduleReconnect(const QString& reason);
  void adoptServiceConnection(const QJsonObject& tag);
  void startConnection();
  void cancelPending();
  GenEnv makeEnv(int clashPort, const QString& secret, int metricsPort) const;
  // A start that cannot go on ends in Error.
  void endStart(const QString& error);
  // A TUN start without the service or administrator rights: waits for an
  // installed service, else asks for one.
  void awaitService(const QString& profileId, CoreKind core);

  // The active backend's events.
  void onBackendStarted();
  void onBackendFailed(const QString& error);
  void onBackendStopped();
  // Backend failure and stop both end here: monitor, timers, system proxy.
  void cleanupConnection();
  void onServiceWaitTimeout();
  // The traffic statistics of the active connection.
  void startStats();

  // The store: written now, or 400 ms after the last of a burst of changes.
  void saveNow();
  void scheduleSave();
  void load();
  // A stored DNS server the sanitiser refuses goes back to its default.
  void dropRefusedDns();
  void ensureLocalAuth();
  void reportSaveFailure(const QString& reason);

  // Subscription requests and replies.
  using ReplyHandler = std::function<void(QNetworkReply*)>;
  // A GET with the subscription headers and hand-vetted redirects; `onFinished`
  // gets the reply that ends the chain and releases it. `deadline` running out
  // aborts whatever request of the refresh is in flight.
  void subscriptionGet(const QUrl& url, const ReplyHandler& onFinished, int depth, bool allowDevice,
                       QTimer* deadline);
  // Refreshes, in the background, every subscription whose interval has passed.
  void checkSubscriptionsDue();
  // Tries the provider's "/json" address first, then the plain URL.
  void fetchSubscription(const QString& id, bool manual);
  void fetchSubscriptionLinks(const QString& id, bool manual);
  void applySubscriptionReply(const QString& id, bool manual, QNetworkReply* reply,
                              std::optional<ParsedBody> parsed);
  void applySubscriptionFailure(Subscription& subscription, bool manual, const QString& error);
  // Puts a refresh's servers in place of the subscription's, keeping the
  // selection and the running connection; returns the new servers without a latency.
  QStringList replaceSubscriptionServers(const QString& id, QList<Profile> servers);
  // The log lines of a refresh taken and, for a manual one, its notice.
  void reportSubscriptionRefreshed(const QString& name, qsizetype count, qsizetype received, bool manual);

  // Tunnel health: the TUN data-path check after a connect, the check after a
  // wake-up or a network change, and the restart both use.
  void scheduleTunDataPathCheck();
  void verifyTunDataPath();
  void checkTunnel(int attempt);
  void onTunnelCheckFailed(int attempt);
  void restartTunnel(const QString& reason);
  void onResumed();
  void onNetworkChanged();

  // The service commands' common road and their outcome.
  void runServiceCommand(ServiceCommand command, AfterCommand after);
  void onServiceCommandDone(ServiceCommand command, int code);
  // A command gave up the wait for the service: an attempt that waited ends.
  void endServiceWait(const QString& error);

  // The version worker.
  void loadCoreVersions();
  void applyCoreVersions(const QString& singBox, const QString& xray);

  // Latency: whether a probe of this server can run now (`bypass` names the
  // adapter probes can leave through while the tunnel holds the default
  // route), the tester's answers and the running connection's measurement.
  bool canProbeNow(const Profile& profile, const QString& bypass) const;
  // The one-process probe core of a server with its local proxy on `port`;
  // nothing when the server is unknown or no single core can run it.
  std::optional<ProcSpec> buildProbe(const QString& id, int port) const;
  void pickFastest();
  void measureActive();
  void onProbeResult(const QString& id, int ms);
  void onTesterIdle();
  void activeProbeStep(quint64 epoch, int remaining, int best);

  QList<Profile> m_profiles;
  mutable QHash<QString, qsizetype> m_profileIndex;
  mutable bool m_profileIndexValid = false;
  QList<Subscription> m_subscriptions;
  AppSettings m_settings;
  bool m_localAuthInit = false;
  bool m_localAuthAuto = false;
  DeviceInfo m_deviceInfo;
  QString m_selectedId;
  ConnStatus m_status = ConnStatus::Disconnected;
  QString m_statusText;
  QDateTime m_connectedSince;
  // Empty while idle; a connection waiting for the service knows only its
  // profile, core and mode.
  ActiveConnection m_active;
  bool m_restartAfterStop = false;
  bool m_realityWarned = false;
  bool m_waitingForService = false;
  bool m_userStopped = false;
  bool m_reconnectPending = false;
  int m_retryCount = 0;
  bool m_tunnelCheckRunning = false;
  int m_tunFailures = 0;
  int m_tunnelRestarts = 0;
  qint64 m_tunnelRestartWindow = 0;
  // Connections run on the "gvisor" stack until the user picks a stack again.
  bool m_tunFallback = false;
  QTimer* m_dataPathTimer = nullptr;
  QTimer* m_tunnelRetryTimer = nullptr;
  quint64 m_dataPathEpoch = 0;
  quint64 m_tunnelRetryEpoch = 0;
  bool m_systemProxySet = false;
  bool m_tunRetry = false;
  bool m_serviceInstalled = false;
  ServiceOp m_serviceOp = ServiceOp::None;
  QTimer* m_reconnectTimer = nullptr;
  QTimer* m_stableTimer = nullptr;
  QTimer* m_serviceWaitTimer = nullptr;
  platform::SystemEvents* m_systemEvents = nullptr;
  LocalBackend* m_localBackend = nullptr;
  ServiceBackend* m_serviceBackend = nullptr;
  Backend* m_activeBackend = nullptr;
  TrafficMonitor* m_trafficMonitor = nullptr;
  Updater* m_updater = nullptr;
  UpdateInstaller* m_installer = nullptr;
  QNetworkAccessManager* m_network = nullptr;
  QTimer* m_saveTimer = nullptr;
  // Single-shot 900 ms: a running connection whose server changed in a
  // refresh is remade on the selected server when it fires.
  QTimer* m_restartTimer = nullptr;
  QTimer* m_subscriptionTimer = nullptr;
  // The refreshes in flight, by subscription id, with the deadline of each.
  QHash<QString, QTimer*> m_subscriptionsInFlight;
  QHash<QString, int> m_latency;
  quint64 m_pingEpoch = 0;
  QStringList m_logLines;
  QString m_coresDir;
  QString m_dataDir;
  bool m_elevated = false;
  mutable QHash<int, QString> m_coreVersions;  // the lookup fills it from the greeting
  QThread* m_versionThread = nullptr;
  std::shared_ptr<std::atomic<bool>> m_versionCancel;

  // This run found a store it could not read and leaves it as it is.
  bool m_storeLocked = false;
  // A failed save was reported once; later failures stay quiet.
  bool m_saveFailureReported = false;

  // Latency.
  DelayTester* m_delayTester = nullptr;
  // Through the running connection's local port; made on first use.
  QNetworkAccessManager* m_activeProbeNetwork = nullptr;
  // Repeating 10 s while the window is shown; the first one 700 ms after Connected.
  QTimer* m_measureTimer = nullptr;
  QTimer* m_firstMeasureTimer = nullptr;
  int m_activeLatency = latency::none;
  bool m_activeMeasuring = false;
  bool m_foreground = false;
  // selectFastest waits for the tester to finish.
  bool m_pickFastestWhenIdle = false;
};

}  // namespace davad
