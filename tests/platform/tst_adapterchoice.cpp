#include <vector>

#include "platform/os/shared/adapterchoice.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;
using Table = std::vector<os::Adapter>;

Q_DECLARE_METATYPE(Table)

namespace {

constexpr std::uint32_t kEthernet = 6, kPpp = 23, kVirtual = 53, kLoopback = 24, kWifi = 71, kTunnel = 131,
                        kMobile = 243;

os::Adapter adapter(std::uint32_t index, std::uint32_t type, const wchar_t* name, std::uint32_t metric,
                    bool gateway = true, const wchar_t* description = L"Intel(R) Ethernet Connection",
                    bool up = true) {
  return {index, description, name, type, up, gateway, metric};
}

const os::Adapter kEthernetAdapter = adapter(2, kEthernet, L"Ethernet", 25);
const os::Adapter kWintun = adapter(10, kVirtual, L"VodevTun", 5, false, L"Wintun Userspace Tunnel");

}  // namespace

class AdapterChoice : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void choice_data() {
    QTest::addColumn<Table>("table");
    QTest::addColumn<qint64>("best");  // -1: the route lookup fails
    QTest::addColumn<QString>("physical");
    QTest::addColumn<QString>("bypass");

    QTest::addRow("default through Wintun")
        << Table{kWintun, kEthernetAdapter} << 10LL << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("Wintun described on an Ethernet-typed adapter")
        << Table{adapter(10, kEthernet, L"Tun", 1, true, L"wintun userspace"), kEthernetAdapter} << 10LL
        << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("default through a tunnel-typed adapter")
        << Table{adapter(7, kTunnel, L"Teredo", 1, true, L"Microsoft Teredo"), kEthernetAdapter} << 7LL
        << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("default through Ethernet")
        << Table{kWintun, kEthernetAdapter} << 2LL << u"Ethernet"_s << QString();
    QTest::addRow("equal metrics: earlier adapter wins")
        << Table{kWintun, adapter(3, kEthernet, L"First", 25), adapter(4, kEthernet, L"Second", 25)} << 10LL
        << u"First"_s << u"First"_s;
    QTest::addRow("metrics compare unsigned")
        << Table{kWintun, adapter(3, kEthernet, L"Huge", 0xFFFFFFFF), adapter(4, kEthernet, L"Small", 5)}
        << 10LL << u"Small"_s << u"Small"_s;
    QTest::addRow("lower metric wins over list order")
        << Table{kWintun, adapter(3, kEthernet, L"Slow", 50), adapter(4, kWifi, L"Wi-Fi", 10)} << 10LL
        << u"Wi-Fi"_s << u"Wi-Fi"_s;
    QTest::addRow("Wi-Fi without gateway is never chosen")
        << Table{kWintun, adapter(4, kWifi, L"Wi-Fi", 1, false), kEthernetAdapter} << 10LL << u"Ethernet"_s
        << u"Ethernet"_s;
    QTest::addRow("default Wi-Fi without gateway")
        << Table{adapter(4, kWifi, L"Wi-Fi", 1, false), kEthernetAdapter} << 4LL << u"Ethernet"_s
        << u"Ethernet"_s;
    QTest::addRow("PPP without gateway as candidate")
        << Table{kWintun, adapter(5, kPpp, L"Dial-up", 30, false, L"WAN Miniport (PPPOE)")} << 10LL
        << u"Dial-up"_s << u"Dial-up"_s;
    QTest::addRow("PPP without gateway as default")
        << Table{kEthernetAdapter, adapter(5, kPpp, L"Dial-up", 30, false, L"WAN Miniport (PPPOE)")} << 5LL
        << u"Dial-up"_s << QString();
    QTest::addRow("mobile broadband with gateway")
        << Table{kWintun, adapter(6, kMobile, L"Cellular", 40, true, L"Qualcomm Modem")} << 10LL
        << u"Cellular"_s << u"Cellular"_s;
    QTest::addRow("other types never qualify")
        << Table{kWintun, adapter(1, kLoopback, L"Local", 1, true, L"Software Interface")} << 10LL
        << QString() << QString();
    QTest::addRow("Bluetooth in any letter case is never chosen")
        << Table{kWintun, adapter(8, kEthernet, L"Network 2", 1, true, L"bLuEtOoTh Device (PAN)"),
                 kEthernetAdapter}
        << 10LL << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("default through Bluetooth")
        << Table{adapter(8, kEthernet, L"Network 2", 1, true, L"Bluetooth Device (PAN)"), kEthernetAdapter}
        << 8LL << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("marker in the friendly name")
        << Table{kWintun, adapter(9, kEthernet, L"vEthernet (Default Switch)", 1), kEthernetAdapter} << 10LL
        << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("down adapters are skipped")
        << Table{kWintun, adapter(3, kEthernet, L"Unplugged", 1, true, L"Realtek", false), kEthernetAdapter}
        << 10LL << u"Ethernet"_s << u"Ethernet"_s;
    QTest::addRow("down default: bypass does not look at it")
        << Table{adapter(3, kEthernet, L"Unplugged", 1, true, L"Realtek", false), kEthernetAdapter} << 3LL
        << u"Ethernet"_s << QString();
    QTest::addRow("route lookup failed")
        << Table{kWintun, kEthernetAdapter} << -1LL << u"Ethernet"_s << QString();
    QTest::addRow("route through an unlisted adapter")
        << Table{kEthernetAdapter} << 99LL << u"Ethernet"_s << QString();
    QTest::addRow("only virtual adapters") << Table{kWintun} << 10LL << QString() << QString();
    QTest::addRow("empty table") << Table{} << 2LL << QString() << QString();
  }

  void choice() {
    QFETCH(Table, table);
    QFETCH(qint64, best);
    QFETCH(QString, physical);
    QFETCH(QString, bypass);
    const std::optional<std::uint32_t> bestIndex =
        best < 0 ? std::nullopt : std::optional(static_cast<std::uint32_t>(best));
    QCOMPARE(QString::fromStdWString(os::choosePhysicalInterface(table, bestIndex)), physical);
    QCOMPARE(QString::fromStdWString(os::chooseBypassInterface(table, bestIndex)), bypass);
  }
};

DAVAD_TEST_MAIN(AdapterChoice)
#include "tst_adapterchoice.moc"
