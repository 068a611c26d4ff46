#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "damagedentry.h"
#include "platform/regularfile.h"
#include "runtime/corehash.h"
#include "runtime/testhooks_p.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* kCoreV1 = "1111111111111111111111111111111111111111111111111111111111111111";

const corehash::FileHash kTestTable[] = {
    {"sing-box.exe", kCoreV1},
    {"geoip.dat", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"SING-BOX.EXE", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
    {nullptr, nullptr},
};

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

class CoreHash : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_pinnedV1;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(u"probe"_s), "core v1"));
    m_pinnedV1 = platform::regularFileSha256(m_dir.filePath(u"probe"_s), 100);
    QCOMPARE(m_pinnedV1.size(), 64);
  }

  void cleanup() { corehash::testhooks::setPinnedTable(nullptr); }

  void shippedTableNamesTheSevenFiles() {
    QCOMPARE(pinnedCoreFiles(),
             QStringList({u"sing-box.exe"_s, u"libcronet.dll"_s, u"xray.exe"_s, u"geoip.dat"_s,
                          u"geosite.dat"_s, u"geoip-ru.srs"_s, u"geosite-category-ru.srs"_s}));
    for (const QString& name : pinnedCoreFiles())
      QCOMPARE(pinnedCoreHash(name).size(), 64);
  }

  void lookupIgnoresCaseAndFirstRowWins() {
    corehash::testhooks::setPinnedTable(kTestTable);
    QCOMPARE(pinnedCoreHash(u"SING-BOX.exe"_s), QString::fromLatin1(kCoreV1));
    QCOMPARE(pinnedCoreHash(u"cores/sing-box.exe"_s), QString());
    QCOMPARE(pinnedCoreHash(u"xray.exe"_s), QString());
  }

  void unpinnedNamePassesUnread() {
    QString message = u"untouched"_s;
    QVERIFY(verifyCoreFile(m_dir.filePath(u"no-such-file.bin"_s), &message));
    QCOMPARE(message, u"untouched"_s);
  }

  void mismatchNamesOnlyTheFile() {
    corehash::testhooks::setPinnedTable(kTestTable);
    const QString path = m_dir.filePath(u"geoip.dat"_s);
    QVERIFY(writeFile(path, "other build"));
    QString message;
    QVERIFY(!verifyCoreFile(path, &message));
    QCOMPARE(message, u"Файл geoip.dat не совпадает с файлом из дистрибутива — переустановите приложение"_s);
    QVERIFY(!verifyCoreFile(path, nullptr));
    QVERIFY(QFile::remove(path));
    message.clear();
    QVERIFY(!verifyCoreFile(path, &message));
    QVERIFY(message.startsWith(u"Файл geoip.dat "_s));
  }

  // What stands at a pinned name but no regular file is refused at once: a
  // pipe would hold the check up, a device feed it without end.
  void noRegularFileIsRefusedUnread_data() {
    test::addKindRows(
        {{"pipe", u"pipe"_s}, {"link to an endless device", u"/dev/zero"_s}, {"folder", u"folder"_s}});
  }
  void noRegularFileIsRefusedUnread() {
    QFETCH(QString, kind);
    corehash::testhooks::setPinnedTable(kTestTable);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"geoip.dat"_s);
    QVERIFY(test::placeEntry(kind, path));
    QString message;
    QVERIFY(!verifyCoreFile(path, &message));
    QVERIFY(message.startsWith(u"Файл geoip.dat "_s));
  }

  void matchIsCachedUntilTheFileChanges() {
    const QByteArray pinned = m_pinnedV1.toLatin1();
    const corehash::FileHash table[] = {{"sing-box.exe", pinned.constData()}, {nullptr, nullptr}};
    corehash::testhooks::setPinnedTable(table);
    const QString path = m_dir.filePath(u"sing-box.exe"_s);
    QVERIFY(writeFile(path, "core v1"));
    QVERIFY(verifyCoreFile(path));

    // Same size and time: trusted from the cache without hashing the new bytes.
    const QDateTime stamp = QFileInfo(path).lastModified();
    QVERIFY(writeFile(path, "core v2"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QVERIFY(verifyCoreFile(path));

    // A new modification time makes it hash again.
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(stamp.addSecs(5), QFileDevice::FileModificationTime));
    }
    QVERIFY(!verifyCoreFile(path));
  }
};

DAVAD_TEST_MAIN(CoreHash)
#include "tst_corehash.moc"
