#include "damagedentry.h"
#include "platform/newfile.h"
#include "platform/os/simcontrol.h"
#include "platform/readlockedfile.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "platform/shellopen.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// What a writer sees: whether it could take the file for itself now.
bool writerCanTake(const QString& path) {
  const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return taken;
}

}  // namespace

class FileTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;

  QString installer() const { return m_dir->path() + u"/Davad Setup.exe"_s; }
  QString recorded() const {
    QFile args(installer() + u".args"_s);
    return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()) : QString();
  }

  // The store at `other`, and at `path` what `kind` names: nothing, a file,
  // a pipe or a link to the store. False when that failed.
  static bool placeBesideTheStore(const QString& kind, const QString& path, const QString& other) {
    if (!test::placeEntry(u"servers"_s, other))
      return false;
    if (kind == u"link"_s)
      return QFile::link(other, path);
    return kind.isEmpty() || test::placeEntry(kind, path);
  }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("DAVAD_SIM_ROOT", (m_dir->path() + u"/sim"_s).toUtf8());
    QVERIFY(QFile::copy(QStringLiteral(DAVAD_FAKE_INSTALLER), installer()));
  }

  void heldFileKeepsWritersOut() {
    {
      platform::ReadLockedFile held(installer());
      QVERIFY(held.isOpen());
      QVERIFY(!writerCanTake(installer()));
      // Readers are still welcome.
      platform::ReadLockedFile reader(installer());
      QVERIFY(reader.isOpen());
    }
    QVERIFY(writerCanTake(installer()));
  }

  void missingFileGivesTheSystemCode() {
    platform::ReadLockedFile held(m_dir->path() + u"/gone.exe"_s);
    QVERIFY(!held.isOpen());
    QCOMPARE(held.error(), 2u);
  }

  // Only a regular file within the limit is read; a pipe without a writer
  // must not hold the reader, nor a device feed it without end.
  void regularFileRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<std::optional<QByteArray>>("read");
    QTest::addRow("file") << u"file"_s << qint64(100) << std::optional<QByteArray>("stored");
    QTest::addRow("file at the limit") << u"file"_s << qint64(6) << std::optional<QByteArray>("stored");
    QTest::addRow("file over the limit") << u"file"_s << qint64(5) << std::optional<QByteArray>();
    QTest::addRow("empty file") << u"empty"_s << qint64(0) << std::optional<QByteArray>("");
    QTest::addRow("pipe") << u"pipe"_s << qint64(100) << std::optional<QByteArray>();
    QTest::addRow("endless device") << u"device"_s << qint64(100) << std::optional<QByteArray>();
    QTest::addRow("folder") << u"folder"_s << qint64(100) << std::optional<QByteArray>();
    QTest::addRow("missing") << u"missing"_s << qint64(100) << std::optional<QByteArray>();
  }
  void regularFileRead() {
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(std::optional<QByteArray>, read);
    QString path = m_dir->path() + u"/store"_s;
    if (kind == u"file" || kind == u"empty") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(kind == u"file" ? "stored" : "");
    } else if (kind == u"pipe") {
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"device") {
      path = u"/dev/zero"_s;
    } else if (kind == u"folder") {
      path = m_dir->path();
    }
    QCOMPARE(platform::readRegularFile(path, limit), read);
  }

  // The hash reads the same bounded road as a whole read, in pieces.
  void regularFileHash() {
    const QString path = m_dir->path() + u"/big"_s;
    const QByteArray bytes(200000, 'x');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QCOMPARE(platform::regularFileSha256(path, bytes.size()),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(platform::regularFileSha256(path, bytes.size() - 1), QString());
    QVERIFY(test::placeEntry(u"pipe"_s, path + u".pipe"_s));
    QCOMPARE(platform::regularFileSha256(path + u".pipe"_s, 100), QString());
    QCOMPARE(platform::regularFileSha256(u"/dev/zero"_s, 100), QString());
  }

  // A new file is its owner's alone from its creation, whatever the process
  // lets others have, and an entry at its name goes as an entry.
  void newFileIsOwnerOnlyFromItsCreation_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("nothing") << QString();
    QTest::addRow("a file") << u"old"_s;
    QTest::addRow("a pipe") << u"pipe"_s;
    QTest::addRow("a link to another file") << u"link"_s;
  }
  void newFileIsOwnerOnlyFromItsCreation() {
    QFETCH(QString, kind);
    const QString path = m_dir->path() + u"/main-sing-box.json"_s;
    const QString other = m_dir->path() + u"/store.dat"_s;
    QVERIFY(placeBesideTheStore(kind, path, other));
    const mode_t before = umask(0);
    platform::NewFile file;
    const bool opened = file.open(path);
    umask(before);
    QVERIFY2(opened, qPrintable(file.errorString()));
    QCOMPARE(test::ownerOnlyFileFault(path), QString());
    QVERIFY(file.write("secret") && file.sync());
    file.close();
    QCOMPARE(platform::readRegularFile(path, 100), std::optional<QByteArray>("secret"));
    QCOMPARE(platform::readRegularFile(other, 100), std::optional<QByteArray>("servers"));
  }

  void newFileRefusesAFolder() {
    const QString path = m_dir->path() + u"/setup.exe.part"_s;
    QVERIFY(test::placeEntry(u"folder"_s, path));
    platform::NewFile file;
    QVERIFY(!file.open(path));
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(!file.write("x"));
    QVERIFY(QFileInfo(path + u"/held"_s).isDir());
  }

  // Whatever stands at the name, the replaced file is a regular one of its
  // owner's, and nothing is left beside it; the same for a scratch file,
  // which is not synced.
  void replaceFileLeavesOneOwnerOnlyFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("scratch");
    for (const QString& kind : {QString(), u"old"_s, u"pipe"_s, u"link"_s}) {
      QTest::addRow("%s, synced", qPrintable(kind)) << kind << false;
      QTest::addRow("%s, scratch", qPrintable(kind)) << kind << true;
    }
  }
  void replaceFileLeavesOneOwnerOnlyFile() {
    QFETCH(QString, kind);
    QFETCH(bool, scratch);
    const QString path = m_dir->path() + u"/resume-after-update"_s;
    const QString other = m_dir->path() + u"/store.dat"_s;
    QVERIFY(placeBesideTheStore(kind, path, other));
    const mode_t before = umask(0);
    const bool replaced = scratch ? platform::replaceScratchFile(path, "1765000000000")
                                  : platform::replaceFile(path, "1765000000000");
    umask(before);
    QVERIFY(replaced);
    QCOMPARE(test::ownerOnlyFileFault(path), QString());
    QCOMPARE(platform::readRegularFile(path, 100), std::optional<QByteArray>("1765000000000"));
    QCOMPARE(platform::readRegularFile(other, 100), std::optional<QByteArray>("servers"));
    QCOMPARE(QDir(m_dir->path())
                 .entryList({u"resume-after-update*"_s}, QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList{u"resume-after-update"_s});
  }

  void shellOpenRunsTheFileWithItsArguments() {
    const platform::ShellStart start = platform::shellOpen(installer(), u"/SILENT /DAVADUPDATE=1"_s);
    QVERIFY(start.started);
    QVERIFY(recorded().endsWith(u" /SILENT /DAVADUPDATE=1\n"_s));
  }

  void shellOpenRefusals_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<quint32>("error");
    QTest::addRow("prompt declined") << u"uac-decline"_s << QByteArray() << 1223u;
    QTest::addRow("refused by the system") << QString() << QByteArray("5") << 5u;
  }
  void shellOpenRefusals() {
    QFETCH(QString, flag);
    QFETCH(QByteArray, exitCode);
    QFETCH(quint32, error);
    if (!flag.isEmpty())
      os::sim::setFlag(flag.toStdString(), true);
    if (!exitCode.isEmpty()) {
      QFile code(installer() + u".exit"_s);
      QVERIFY(code.open(QIODevice::WriteOnly));
      code.write(exitCode);
    }
    const platform::ShellStart start = platform::shellOpen(installer(), u"/SILENT"_s);
    QVERIFY(!start.started);
    QCOMPARE(start.error, error);
  }
};

DAVAD_TEST_MAIN(FileTest)
#include "tst_file.moc"
