#include "platform/os/simcontrol.h"
#include "platform/readlockedfile.h"
#include "platform/regularfile.h"
#include "platform/shellopen.h"
#include "testmain.h"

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
