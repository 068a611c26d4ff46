#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/adapters.h"
#include "platform/os/simcontrol.h"
#include "platform/systemevents.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

using davad::test::kWaitMs;

const os::Adapter kWintun{10, L"Wintun Userspace Tunnel", L"VodevTun", 53, true, false, 5};
const os::Adapter kEthernet{
    2, L"Intel(R) Ethernet Connection", L"Подключение по локальной сети", 6, true, true, 25};

}  // namespace

class Net : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_root;

 private Q_SLOTS:
  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("DAVAD_SIM_ROOT", m_root->path().toUtf8());
  }

  void cleanup() {
    qunsetenv("DAVAD_SIM_ROOT");
    m_root.reset();
  }

  void adaptersComeFromTheSystemTable() {
    QCOMPARE(platform::physicalInterface(), QString());
    QCOMPARE(platform::bypassInterface(), QString());

    os::sim::setAdapters({kWintun, kEthernet});
    os::sim::setBestInterface(10);
    QCOMPARE(platform::physicalInterface(), u"Подключение по локальной сети"_s);
    QCOMPARE(platform::bypassInterface(), u"Подключение по локальной сети"_s);

    os::sim::setBestInterface(2);
    QCOMPARE(platform::physicalInterface(), u"Подключение по локальной сети"_s);
    QCOMPARE(platform::bypassInterface(), QString());

    os::sim::setBestInterface(std::nullopt);
    QCOMPARE(platform::physicalInterface(), u"Подключение по локальной сети"_s);
    QCOMPARE(platform::bypassInterface(), QString());
  }

  void addressChangesAreDebounced() {
    platform::SystemEvents events;
    auto* debounce = events.findChild<QTimer*>(u"networkDebounce"_s);
    QVERIFY(debounce);
    QCOMPARE(debounce->interval(), 2000);
    QVERIFY(debounce->isSingleShot());
    QSignalSpy changed(&events, &platform::SystemEvents::networkChanged);

    // Each change restarts the 2 s wait, so only the last one counts.
    for (int change = 0; change < 3; ++change) {
      debounce->stop();
      os::sim::fireAddressChange();
      QTRY_VERIFY_WITH_TIMEOUT(debounce->isActive(), kWaitMs);
      QCOMPARE(changed.count(), 0);
    }
    QVERIFY(changed.wait(kWaitMs));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!debounce->isActive());
  }

  void onlyRealEventsCount() {
    platform::SystemEvents events;
    auto* debounce = events.findChild<QTimer*>(u"networkDebounce"_s);
    QVERIFY(debounce);
    QSignalSpy resumed(&events, &platform::SystemEvents::resumed);

    bool onOwnThread = true;
    connect(
        &events, &platform::SystemEvents::resumed, &events,
        [&] { onOwnThread = onOwnThread && QThread::currentThread() == events.thread(); },
        Qt::DirectConnection);

    os::sim::fireAddressChange(/*initial=*/true);
    os::sim::firePowerEvent(os::kPowerSuspend);
    os::sim::firePowerEvent(os::kPowerResumeAutomatic);
    // Queued calls arrive in order: whatever the first two posted came first.
    QVERIFY(resumed.wait(kWaitMs));
    QCOMPARE(resumed.count(), 1);
    QVERIFY(!debounce->isActive());
    QVERIFY(onOwnThread);
  }

  // A listener's subscriptions end with it, so no later event reaches the
  // destroyed object, while the events still go out to a live one.
  void silentAfterDestruction() {
    platform::SystemEvents live;
    QSignalSpy resumed(&live, &platform::SystemEvents::resumed);
    const std::size_t before = os::sim::subscriptionCount();
    auto events = std::make_unique<platform::SystemEvents>();
    QCOMPARE(os::sim::subscriptionCount(), before + 2);
    events.reset();
    QCOMPARE(os::sim::subscriptionCount(), before);

    os::sim::fireAddressChange();
    os::sim::firePowerEvent(os::kPowerResumeAutomatic);
    QVERIFY(resumed.wait(kWaitMs));
    QCOMPARE(resumed.count(), 1);
  }
};

DAVAD_TEST_MAIN(Net)
#include "tst_net.moc"
