#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "damagedentry.h"
#include "filecontent.h"
#include "platform/os/apps.h"
#include "platform/os/dpapi.h"
#include "platform/os/inet.h"
#include "platform/os/net.h"
#include "platform/os/service.h"
#include "platform/os/shell.h"
#include "platform/os/sim.h"
#include "platform/os/simcontrol.h"
#include "platform/registry.h"
#include "testmain.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kHeld = "{}"_ba;
constexpr std::size_t kBound = std::size_t(1) << 20;

bool protectedRoundTrip() {
  const os::Bytes plain{'s', 'e', 'r', 'v', 'e', 'r', 's'};
  os::Bytes sealed;
  os::Bytes opened;
  return os::protectForUser(plain,
                            [&](std::size_t size) {
                              sealed.resize(size);
                              return sealed.data();
                            }) &&
         os::unprotectForUser(
             sealed,
             [&](std::span<const unsigned char> bytes) { opened.assign(bytes.begin(), bytes.end()); }) &&
         opened == plain;
}

// What the stand-in does with an entry, and whether it answered as it would
// with nothing there.
struct Use {
  std::string_view entry;
  std::function<bool()> answersAsEmpty;
};

const Use kUses[] = {
    {os::sim::kShellLog,
     [] {
       os::restrictLibrarySearch();
       return true;
     }},
    {os::sim::kProtectionUid, protectedRoundTrip},
    {os::sim::kProxyAnnouncements,
     [] {
       os::announceProxySettingsChanged();
       return true;
     }},
    {os::sim::kAdapters, [] { return os::adapters().empty(); }},
    {os::sim::kBestInterface, [] { return !os::bestInterfaceIndex(); }},
    {os::sim::kProcesses,
     [] { return os::processSnapshot().value_or(std::vector<os::ProcessEntry>{}).empty(); }},
    {os::sim::kSystemUid, [] { return os::sim::systemUid() == 0; }},
    {os::sim::kFlags, [] { return !os::processIsElevated(); }},
    {os::sim::kServices, [] { return !os::serviceExists(L"VodevUVOService"); }},
    // A key may fail to keep its value; it must not wait or write elsewhere.
    {os::sim::kRegistry,
     [] {
       const auto key = platform::registry(u"HKEY_CURRENT_USER\\Software\\VodevUVO"_s);
       key->setValue(u"probe"_s, 1);
       key->sync();
       return true;
     }},
};

QString textOf(std::string_view name) {
  return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The use of the entry `name`; null when kUses has none.
const Use* useOf(std::string_view name) {
  const auto* use =
      std::find_if(std::begin(kUses), std::end(kUses), [name](const Use& u) { return u.entry == name; });
  return use == std::end(kUses) ? nullptr : use;
}

}  // namespace

// The stand-in's folder is kept like the data folder: its files are read and
// written only as regular files, bounded, never through a link and never
// waiting on a pipe.
class SimFolder : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;

  QString root() const { return m_dir->filePath(u"sim"_s); }
  QString outside() const { return m_dir->filePath(u"outside"_s); }
  QString entryPath(std::string_view name) const { return root() + u'/' + textOf(name); }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(outside()));
    QVERIFY(placeEntry(QString::fromLatin1(kHeld), outside() + u"/held.json"_s));
    qputenv("DAVAD_SIM_ROOT", root().toUtf8());
  }

  void cleanup() {
    qunsetenv("DAVAD_SIM_ROOT");
    m_dir.reset();
  }

  // Every entry of the stand-in damaged the same way, then used: each use
  // returns, answers as with nothing there, and writes nothing where a link
  // leads.
  void damagedEntryIsNeverFollowed_data() {
    addKindRows(damagedEntryKinds() << EntryKind{"link to a folder outside", u"link:../outside"_s}
                                    << EntryKind{"link to a file outside", u"link:../outside/held.json"_s});
  }
  void damagedEntryIsNeverFollowed() {
    QFETCH(QString, kind);
    for (const os::sim::Entry& entry : os::sim::kEntries) {
      QVERIFY2(useOf(entry.name), qPrintable(u"no use of "_s + textOf(entry.name)));
      QVERIFY2(placeEntry(kind, entryPath(entry.name)), qPrintable(textOf(entry.name)));
    }
    QStringList wrong;
    for (const os::sim::Entry& entry : os::sim::kEntries) {
      if (!useOf(entry.name)->answersAsEmpty())
        wrong << textOf(entry.name);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(u"answered otherwise: "_s + wrong.join(u", "_s)));
    QCOMPARE(QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{u"held.json"_s});
    QCOMPARE(contentOf(outside() + u"/held.json"_s), kHeld);
  }

  // A file past the bound is not read; a log past it starts afresh.
  void filesAreBounded() {
    QByteArray rows;
    while (std::size_t(rows.size()) <= kBound)
      rows += "7\t6\t1\t1\t10\tEthernet adapter\tEthernet\n";
    QVERIFY(placeEntry(QString::fromLatin1(rows), entryPath(os::sim::kAdapters)));
    QVERIFY(os::adapters().empty());

    QVERIFY(placeEntry(QString::fromLatin1(rows), entryPath(os::sim::kShellLog)));
    os::restrictLibrarySearch();
    QCOMPARE(os::sim::shellRequests(), std::vector<std::string>{"restrict-library-search"});
  }

  // A missing root is made the user's alone; one that cannot be made, or a
  // folder open to others, holds nothing.
  void rootIsTheUsersAlone() {
    QVERIFY(QDir(root()).removeRecursively());
    QCOMPARE(os::sim::rootFault(), os::sim::RootFault::None);
    struct stat info {};
    QCOMPARE(lstat(QFile::encodeName(root()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);

    QVERIFY(QFile::setPermissions(
        root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    QCOMPARE(os::sim::rootFault(), os::sim::RootFault::OpenToOthers);
    os::restrictLibrarySearch();
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    qputenv("DAVAD_SIM_ROOT", (outside() + u"/held.json/sim"_s).toUtf8());
    QCOMPARE(os::sim::rootFault(), os::sim::RootFault::Unmade);
  }
};

DAVAD_TEST_MAIN(SimFolder)
#include "tst_simfolder.moc"
