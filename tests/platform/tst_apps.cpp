#include <QTemporaryDir>

#include "platform/os/shared/appchoice.h"
#include "platform/os/simcontrol.h"
#include "platform/runningapps.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// A snapshot written as rows "name|path|title", one per process with pids
// 1, 2, ... in order; the path "-" cannot be read, an empty title means no window.
struct Snapshot {
  std::vector<os::ProcessEntry> processes;
  std::map<std::uint32_t, std::wstring> titles;
  std::map<std::uint32_t, std::wstring> paths;

  explicit Snapshot(const QStringList& rows) {
    std::uint32_t pid = 0;
    for (const QString& row : rows) {
      const QStringList fields = row.split(u'|');
      processes.push_back({++pid, fields.value(0).toStdWString()});
      if (fields.value(1) != u"-"_s)
        paths[pid] = fields.value(1).toStdWString();
      if (!fields.value(2).isEmpty())
        titles[pid] = fields.value(2).toStdWString();
    }
  }
};

QStringList rows(const std::vector<os::AppChoice>& apps) {
  QStringList out;
  for (const os::AppChoice& app : apps)
    out << QString::fromStdWString(app.exeName + L'|' + app.path + L'|' + app.title);
  return out;
}

}  // namespace

class Apps : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void choice_data() {
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("window wins over the background process")
        << QStringList{uR"(chrome.exe|D:\chrome\bg.exe|)"_s, uR"(chrome.exe|D:\chrome\ui.exe|Google)"_s,
                       uR"(CHROME.EXE|D:\chrome\late.exe|)"_s}
        << QStringList{uR"(chrome.exe|D:\chrome\ui.exe|Google)"_s};
    QTest::newRow("first readable path of windowless copies")
        << QStringList{u"app.exe|-|"_s, uR"(app.exe|D:\a\app.exe|)"_s, uR"(App.exe|D:\b\app.exe|)"_s}
        << QStringList{uR"(app.exe|D:\a\app.exe|)"_s};
    QTest::newRow("first window of a program")
        << QStringList{uR"(Foo.exe|D:\foo.exe|One)"_s, uR"(foo.exe|D:\foo2.exe|Two)"_s}
        << QStringList{uR"(Foo.exe|D:\foo.exe|One)"_s};
    QTest::newRow("system and own programs in any case")
        << QStringList{uR"(EXPLORER.EXE|D:\e.exe|Desktop)"_s,
                       uR"(SvcHost.exe|D:\s.exe|)"_s,
                       uR"(davad-vpn.exe|D:\d.exe|Davad VPN)"_s,
                       uR"(davad-vpn-service.exe|D:\s.exe|)"_s,
                       uR"(Xray.exe|D:\x.exe|)"_s,
                       uR"(sing-box.exe|D:\sb.exe|)"_s,
                       uR"([System Process]|D:\p|)"_s,
                       uR"(Memory Compression|D:\m|)"_s,
                       uR"(System|D:\sys|)"_s,
                       uR"(keep.exe|D:\keep.exe|)"_s}
        << QStringList{uR"(keep.exe|D:\keep.exe|)"_s};
    QTest::newRow("Windows folder on drive C only")
        << QStringList{uR"(notepad.exe|C:\Windows\notepad.exe|Notes)"_s,
                       uR"(calc.exe|c:\WINDOWS\System32\calc.exe|)"_s, uR"(old.exe|D:\Windows\old.exe|)"_s,
                       uR"(store.exe|C:\WindowsApps\store.exe|)"_s}
        << QStringList{uR"(old.exe|D:\Windows\old.exe|)"_s, uR"(store.exe|C:\WindowsApps\store.exe|)"_s};
    QTest::newRow("skipped copies leave the name unseen")
        << QStringList{uR"(tool.exe|C:\Windows\tool.exe|)"_s, u"tool.exe|-|"_s, uR"(tool.exe|E:\tool.exe|)"_s}
        << QStringList{uR"(tool.exe|E:\tool.exe|)"_s};
    QTest::newRow("each group sorted ignoring case, windows first")
        << QStringList{uR"(zoom.exe|D:\z.exe|Zoom)"_s,     uR"(beta.exe|D:\b.exe|)"_s,
                       uR"(Alpha.exe|D:\a.exe|)"_s,        uR"(Word.exe|D:\w.exe|Doc)"_s,
                       uR"(anki.exe|D:\anki.exe|Cards)"_s, uR"(Яндекс.exe|D:\y.exe|)"_s,
                       uR"(архив.exe|D:\r.exe|)"_s}
        << QStringList{uR"(anki.exe|D:\anki.exe|Cards)"_s, uR"(Word.exe|D:\w.exe|Doc)"_s,
                       uR"(zoom.exe|D:\z.exe|Zoom)"_s,     uR"(Alpha.exe|D:\a.exe|)"_s,
                       uR"(beta.exe|D:\b.exe|)"_s,         uR"(архив.exe|D:\r.exe|)"_s,
                       uR"(Яндекс.exe|D:\y.exe|)"_s};
    QTest::newRow("non-Latin names fold too")
        << QStringList{uR"(ПРОГРАММА.exe|D:\1.exe|)"_s, uR"(программа.EXE|D:\2.exe|)"_s,
                       uR"(İnfo.exe|D:\3.exe|)"_s, uR"(info.exe|D:\4.exe|)"_s}
        << QStringList{uR"(İnfo.exe|D:\3.exe|)"_s, uR"(ПРОГРАММА.exe|D:\1.exe|)"_s};
    QTest::newRow("nothing running") << QStringList{} << QStringList{};
  }
  void choice() {
    QFETCH(QStringList, snapshot);
    QFETCH(QStringList, expected);
    const Snapshot input(snapshot);
    const auto apps = os::chooseRunningApps(input.processes, input.titles, [&](std::uint32_t pid) {
      const auto path = input.paths.find(pid);
      return path == input.paths.end() ? std::nullopt : std::optional(path->second);
    });
    QCOMPARE(rows(apps), expected);
  }

  void onlyCandidatesAreOpened() {
    const Snapshot input({uR"(svchost.exe|D:\s.exe|)"_s, uR"(a.exe|D:\a.exe|)"_s, uR"(a.exe|D:\a2.exe|)"_s,
                          uR"(a.exe|D:\a3.exe|Window)"_s});
    QList<std::uint32_t> opened;
    os::chooseRunningApps(input.processes, input.titles, [&](std::uint32_t pid) {
      opened << pid;
      return std::optional(input.paths.at(pid));
    });
    QCOMPARE(opened, (QList<std::uint32_t>{2, 4}));
  }

  void runningAppsReadsTheStandIn() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    qputenv("DAVAD_SIM_ROOT", root.path().toUtf8());
    QVERIFY(platform::runningApps().isEmpty());  // no snapshot

    os::sim::setProcessTable({{4, L"System", L"", L""},
                              {120, L"Telegram.exe", LR"(D:\Apps\Telegram.exe)", L"Чаты"},
                              {130, L"sync.exe", L"", L""},
                              {131, L"sync.exe", LR"(D:\Sync\sync.exe)", L""},
                              {140, L"Code.exe", LR"(D:\Code\Code.exe)", L""},
                              {141, L"code.exe", LR"(D:\Code\Code.exe)", L"main.cpp"},
                              {150, L"notepad.exe", LR"(C:\Windows\notepad.exe)", L"Блокнот"}});
    const QList<platform::AppEntry> apps = platform::runningApps();
    QStringList listed;
    for (const platform::AppEntry& app : apps)
      listed << app.exeName + u'|' + app.path + u'|' + app.title;
    QCOMPARE(listed, (QStringList{uR"(code.exe|D:\Code\Code.exe|main.cpp)"_s,
                                  uR"(Telegram.exe|D:\Apps\Telegram.exe|Чаты)"_s,
                                  uR"(sync.exe|D:\Sync\sync.exe|)"_s}));
  }
};

DAVAD_TEST_MAIN(Apps)
#include "tst_apps.moc"
