#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "clientprocess.h"
#include "damagedentry.h"
#include "model/datafolder.h"
#include "platform/os/sim.h"
#include "shard.h"
#include "testmain.h"
#include "uitestmain.h"

using namespace davad::test;
using namespace Qt::StringLiterals;
namespace datafolder = davad::datafolder;

namespace {

// What stands at a name, without following a link or reading a pipe: enough
// to tell whether an entry is still the one that was placed there.
QString entryState(const QString& path) {
  const QFileInfo entry(path);
  if (entry.isSymLink())
    return u"link to "_s + entry.symLinkTarget();
  if (entry.isDir())
    return u"folder of "_s + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');
  if (entry.isFile()) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? u"file of "_s + QString::fromLatin1(file.readAll().toHex())
                                          : u"unreadable file"_s;
  }
  return entry.exists() ? u"special"_s : QString();
}

// Not a kind placeEntry knows: the entry stays as it is, and beside a file
// (inside a folder, and a folder within it) lies what a crash between the
// write of a new content and its rename leaves, a link to the folder outside
// among them.
const QString kLeftover = u"leftover temporary"_s;

// The leftovers placed for the entry at `path`; empty when that failed.
QStringList placeLeftovers(const QString& path, bool folder) {
  const QList<std::pair<QString, QString>> leftovers =
      folder
          ? QList<std::pair<QString, QString>>{{u"/main-sing-box.json.new-0123abcd"_s, u"{\"secret\": 1}"_s},
                                               {u"/probe-0/probe-xray.json.new-89abcdef"_s, u"{}"_s},
                                               {u"/main-xray.json.new-4567cdef"_s,
                                                u"link:../../outside/held.json"_s}}
          : QList<std::pair<QString, QString>>{{u".new-0123abcd"_s, u"{\"secret\": 1}"_s},
                                               {u".new-4567cdef"_s, u"link:../outside/held.json"_s}};
  QStringList placed;
  for (const auto& [suffix, kind] : leftovers) {
    placed << path + suffix;
    if (!QDir().mkpath(QFileInfo(placed.last()).path()) || !placeEntry(kind, placed.last()))
      return {};
  }
  return placed;
}

QProcessEnvironment environmentFor(const QString& dataDir, const QString& simRoot = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"DAVAD_DATA_DIR"_s, dataDir);
  if (!simRoot.isEmpty())
    environment.insert(u"DAVAD_SIM_ROOT"_s, simRoot);
  return environment;
}

// An entry the client keeps: in the data folder, or in the stand-in's folder.
struct KeptEntry {
  QString name;
  bool standIn;
  bool folder;
};

QList<KeptEntry> keptEntries() {
  QList<KeptEntry> entries;
  for (const datafolder::Entry& entry : datafolder::kEntries)
    entries.append({entry.name, false, entry.folder});
  for (const davad::os::sim::Entry& entry : davad::os::sim::kEntries)
    entries.append(
        {QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())), true, entry.folder});
  return entries;
}

// One entry damaged in a data folder and a stand-in folder of its own,
// beside a folder outside them that a link may lead to, and the client
// running on them.
struct Case {
  explicit Case(const KeptEntry& kept)
      : entry(kept.name),
        data(root.filePath(u"data"_s)),
        sim(root.filePath(u"sim"_s)),
        folder(kept.standIn ? sim : data),
        started(QStringLiteral(DAVAD_CLIENT_EXE)) {
    started.setEnvironment(environmentFor(data, sim));
  }
  QString path() const { return folder + u'/' + entry; }
  QString storePath() const { return data + u'/' + datafolder::kStore; }
  QString outside() const { return root.filePath(u"outside"_s); }

  QTemporaryDir root;
  QString entry;
  QString data;
  QString sim;
  QString folder;  // the one that holds the entry
  ClientProcess started;
  QString placed, store, target, outsideState;
  QStringList leftovers;
  bool heldSomething = false;
};

// Starts one more client on each case's folder, side by side; what did not
// end with 0.
QStringList runSideBySide(const std::vector<Case*>& cases, const QStringList& arguments) {
  std::vector<std::unique_ptr<ClientProcess>> clients;
  for (const Case* one : cases) {
    clients.push_back(std::make_unique<ClientProcess>(QStringLiteral(DAVAD_CLIENT_EXE)));
    clients.back()->setEnvironment(environmentFor(one->data, one->sim));
    clients.back()->start(arguments);
  }
  QStringList problems;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (clients[i]->waitForExit() != 0)
      problems << cases[i]->entry + u": a start with \""_s + arguments.join(u' ') +
                      u"\" did not end with 0"_s;
  }
  return problems;
}

// How many cases run their clients at once: the cores CTest is told this test
// takes. All of a row's cases at once would starve the tests beside it.
constexpr std::size_t kCasesAtOnce = 2;

// Starts the client on each case's folder, then a second start and --quit
// beside it, kCasesAtOnce cases at a time; what did not go as it should.
QStringList startSecondStartAndQuit(const std::vector<std::unique_ptr<Case>>& cases) {
  QStringList problems;
  for (std::size_t first = 0; first < cases.size(); first += kCasesAtOnce) {
    const std::size_t end = std::min(cases.size(), first + kCasesAtOnce);
    std::vector<Case*> running;
    for (std::size_t i = first; i < end; ++i)
      cases[i]->started.start();
    for (std::size_t i = first; i < end; ++i) {
      if (cases[i]->started.waitUntilRunning())
        running.push_back(cases[i].get());
      else
        problems << cases[i]->entry + u": the start did not run"_s;
    }
    problems << runSideBySide(running, {}) << runSideBySide(running, {u"--quit"_s});
    for (Case* one : running) {
      if (one->started.waitForExit() != 0)
        problems << one->entry + u": the instance did not end with 0 on --quit"_s;
    }
  }
  return problems;
}

}  // namespace

// Every entry of the data folder and of the stand-in's folder, damaged in
// each way a disk, a crash or a planted entry leaves it, through a real
// start, a second start and --quit: nothing hangs, the client starts, the
// store is kept and no link's target is written.
class DataFolderTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_seed;
  QStringList m_seedFiles;

 private Q_SLOTS:
  // One run on an empty folder leaves the files a user's folder holds.
  void initTestCase() {
    prepareEnvironment();
    QVERIFY(m_seed.isValid());
    startAndQuit(QStringLiteral(DAVAD_CLIENT_EXE), environmentFor(m_seed.path()));
    QVERIFY(!QTest::currentTestFailed());
    m_seedFiles = {datafolder::kStore, datafolder::kViewState};
    for (const QString& name : std::as_const(m_seedFiles))
      QVERIFY2(QFileInfo(m_seed.filePath(name)).isFile(), qPrintable(name));
  }

  // A row per kind of damage, each entry of the table in a data folder of its
  // own. A link to a folder outside may lead a folder's cleaning or writing
  // astray. CTest runs the rows as several entries.
  void damagedEntryStartsAndKeepsTheStore_data() {
    addKindRows(shardOf(damagedEntryKinds() << EntryKind{"link to a folder outside", u"link:../outside"_s}
                                            << EntryKind{"a leftover temporary", kLeftover}));
  }

  void damagedEntryStartsAndKeepsTheStore() {
    QFETCH(QString, kind);
    std::vector<std::unique_ptr<Case>> cases;
    for (const KeptEntry& entry : keptEntries()) {
      // The start clears what a crash left in the data folder; the stand-in
      // writes nothing by rename.
      if (kind == kLeftover && entry.standIn)
        continue;
      cases.push_back(std::make_unique<Case>(entry));
      Case& one = *cases.back();
      QVERIFY(one.root.isValid());
      QVERIFY(QDir().mkpath(one.data) && QDir().mkpath(one.outside()));
      QVERIFY(QDir().mkdir(one.sim, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      QVERIFY(placeEntry(u"{}"_s, one.outside() + u"/held.json"_s));
      for (const QString& name : std::as_const(m_seedFiles)) {
        if (name != one.entry)
          QVERIFY(QFile::copy(m_seed.filePath(name), one.data + u'/' + name));
      }
      if (kind == kLeftover)
        one.leftovers = placeLeftovers(one.path(), entry.folder);
      QVERIFY2(kind == kLeftover ? !one.leftovers.isEmpty() : placeEntry(kind, one.path()),
               qPrintable(one.entry));
      one.placed = entryState(one.path());
      one.heldSomething = QFileInfo::exists(one.path());
      one.store = entryState(one.storePath());
      // The store linked to itself leads nowhere but to its own name.
      if (kind.startsWith(u"link:"_s) && kind.mid(5) != one.entry)
        one.target = one.folder + u'/' + kind.mid(5);
      one.outsideState = entryState(one.target) + entryState(one.outside() + u"/held.json"_s);
    }

    QStringList problems = startSecondStartAndQuit(cases);
    for (auto& one : cases) {
      for (const QString& leftover : std::as_const(one->leftovers)) {
        if (QFileInfo(leftover).exists() || QFileInfo(leftover).isSymLink())
          problems << one->entry + u": "_s + QFileInfo(leftover).fileName() + u" survived the start"_s;
      }
      if (entryState(one->target) + entryState(one->outside() + u"/held.json"_s) != one->outsideState)
        problems << one->entry + u": written where its link leads"_s;
      if (one->entry != datafolder::kStore) {
        if (entryState(one->storePath()) != one->store)
          problems << one->entry + u": the store changed"_s;
        continue;
      }
      // A damaged store stays where it was, or is set aside whole.
      const QString now = entryState(one->path());
      const QString setAside = entryState(one->path() + u".bad"_s);
      if (one->heldSomething && now != one->placed && setAside != one->placed)
        problems << one->entry + u": lost, now "_s + now + u", set aside "_s + setAside;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
  }
};

DAVAD_UI_TEST_MAIN(DataFolderTest)
#include "tst_datafolder.moc"
