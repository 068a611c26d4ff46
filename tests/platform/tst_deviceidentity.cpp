#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <memory>

#include "platform/deviceidentity.h"
#include "platform/registry.h"
#include "platform/statestore_p.h"
#include "platform/testhooks_p.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kCryptographyKey = uR"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Cryptography)"_s;
const QString kBiosKey = uR"(HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\BIOS)"_s;

bool isHardwareId(const QString& id) {
  static const QRegularExpression shape(u"^[0-9a-f]{32}$"_s);
  return shape.match(id).hasMatch();
}

}  // namespace

class DeviceIdentity : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_sim;

 private Q_SLOTS:
  void init() {
    m_sim = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sim->isValid());
    qputenv("DAVAD_SIM_ROOT", m_sim->path().toUtf8());
  }

  void cleanup() {
    platform::testhooks::setMachineUniqueId(std::nullopt);
    platform::appSettings().remove(u"installId"_s);
  }

  void hardwareIdComesFromTheMachineGuid() {
    platform::registry(kCryptographyKey)
        ->setValue(u"MachineGuid"_s, u"4c4c4544-0042-3510-8052-b4c04f4e3832"_s);
    const DeviceInfo info = platform::deviceInfo();
    QCOMPARE(info.hwid, u"2af0033d710126961461bc97b4c96192"_s);
    QCOMPARE(platform::deviceInfo().hwid, info.hwid);
  }

  void withoutGuidTheMachineUniqueIdCounts() {
    platform::testhooks::setMachineUniqueId(QByteArray("abc"));
    QCOMPARE(platform::deviceInfo().hwid, u"41541b46286e0a79e0146a5651677f90"_s);
  }

  void machineWithoutIdKeepsAnInstallationId() {
    platform::testhooks::setMachineUniqueId(QByteArray());
    const QString first = platform::deviceInfo().hwid;
    QVERIFY(isHardwareId(first));
    const QString installId = platform::appSettings().value(u"installId"_s).toString();
    QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(installId).hasMatch());
    QCOMPARE(platform::hardwareId(installId), first);
    QCOMPARE(platform::deviceInfo().hwid, first);
  }

  void realMachineGivesAStableId() {
    const QString hwid = platform::deviceInfo().hwid;
    QVERIFY2(isHardwareId(hwid), qPrintable(hwid));
    QCOMPARE(platform::deviceInfo().hwid, hwid);
  }

  void modelFollowsTheBiosNames_data() {
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("model");
    QTest::newRow("product names the maker")
        << u"Dell Inc."_s << u"Dell Inc. OptiPlex 7090"_s << u"Dell Inc. OptiPlex 7090"_s;
    QTest::newRow("maker in other case")
        << u"LENOVO"_s << u"Lenovo ThinkPad T14"_s << u"LENOVO Lenovo ThinkPad T14"_s;
    QTest::newRow("maker and product")
        << u"ASUSTeK COMPUTER INC."_s << u"ROG Strix G15"_s << u"ASUSTeK COMPUTER INC. ROG Strix G15"_s;
    QTest::newRow("product only") << QString() << u"Virtual Machine"_s << u"Virtual Machine"_s;
    QTest::newRow("maker only") << u"QEMU"_s << QString() << u"QEMU"_s;
    QTest::newRow("same text") << u"Acer"_s << u"Acer"_s << u"Acer"_s;
    QTest::newRow("nothing") << QString() << QString() << u"PC"_s;
    QTest::newRow("empty, not null") << u""_s << u""_s << u"PC"_s;
  }

  void modelFollowsTheBiosNames() {
    QFETCH(QString, manufacturer);
    QFETCH(QString, product);
    QFETCH(QString, model);
    QCOMPARE(platform::deviceModel(manufacturer, product), model);
  }

  void deviceInfoDescribesThisMachine() {
    const auto bios = platform::registry(kBiosKey);
    bios->setValue(u"SystemManufacturer"_s, u"  Dell Inc. "_s);
    bios->setValue(u"SystemProductName"_s, u" Dell Inc. XPS 13\t"_s);
    bios->sync();
    const DeviceInfo info = platform::deviceInfo();
    QCOMPARE(info.model, u"Dell Inc. XPS 13"_s);
    QCOMPARE(info.os, u"Windows"_s);
    QCOMPARE(info.osVersion, u"%1 (%2)"_s.arg(QSysInfo::kernelVersion(), QSysInfo::productVersion()));
    QCOMPARE(info.appVersion, u"0.5.8"_s);
  }
};

DAVAD_TEST_MAIN(DeviceIdentity)
#include "tst_deviceidentity.moc"
