#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Stands for the cores folder in the recorded inputs and results.
constexpr QLatin1StringView coresMark("@CORES@");

const QString goldenPath = QStringLiteral(DAVAD_TESTS_DIR "/sanitize/golden/outputs.txt");

// Every configuration the sanitiser's outputs were recorded for: the
// fixtures, the fuzzing seeds and a snapshot of the generator's
// configurations (one per line, with a name).
QMap<QString, QByteArray> inputs() {
  QMap<QString, QByteArray> found;
  const auto addFolder = [&](const QString& label, const QString& path) {
    const QDir dir(path);
    for (const QString& name : dir.entryList({u"*.json"_s}, QDir::Files)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly))
        found.insert(label + name, file.readAll());
    }
  };
  addFolder(u"fixtures/"_s, QStringLiteral(DAVAD_TESTS_DIR "/sanitize/fixtures"));
  addFolder(u"corpus/"_s, QStringLiteral(DAVAD_TESTS_DIR "/../fuzz/corpus/sanitize"));
  const QList<QByteArray> lines = test::readFixture(u"sanitize/golden/generated.jsonl"_s).split('\n');
  for (const QByteArray& line : lines) {
    const QJsonObject row = QJsonDocument::fromJson(line).object();
    if (!row.isEmpty())
      found.insert(u"generated/"_s + row[u"name"_s].toString(),
                   QJsonDocument(row[u"config"_s].toObject()).toJson(QJsonDocument::Compact));
  }
  return found;
}

// The verdict, the warnings and the cleaned configuration as bytes; a
// refused configuration is only its message.
QByteArray outcome(CoreKind kind, const QByteArray& input, const QString& cores) {
  QJsonObject config =
      QJsonDocument::fromJson(QByteArray(input).replace(coresMark.data(), cores.toUtf8())).object();
  QString error;
  QList<QString> warnings;
  if (!sanitizeConfig(kind, config, cores, &error, &warnings))
    return "refused: " + error.toUtf8();
  QByteArray text =
      "accepted\n" + QStringList(warnings).join(u'\n').toUtf8() + '\n' + QJsonDocument(config).toJson();
  // Paths into the folder are written in the system's own form, as JSON text.
  const QByteArray nativeFolder = QJsonDocument(QJsonArray{QDir::toNativeSeparators(cores + u'/')})
                                      .toJson(QJsonDocument::Compact)
                                      .sliced(2)
                                      .chopped(2);
  return text.replace(nativeFolder, coresMark.data() + "/"_ba).replace(cores.toUtf8(), coresMark.data());
}

QByteArray line(const QString& name, CoreKind kind, const QByteArray& outcomeBytes) {
  return QCryptographicHash::hash(outcomeBytes, QCryptographicHash::Sha256).toHex() + ' ' +
         (kind == CoreKind::Xray ? "xray " : "sing-box ") + name.toUtf8();
}

}  // namespace

// The sanitiser's results must not change when its code is reworked: every
// recorded configuration, through both halves, gives the same bytes as when
// the results were recorded. DAVAD_RECORD_GOLDEN=1 records them anew.
class Golden : public QObject {
  Q_OBJECT
  QTemporaryDir m_cores;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_cores.isValid());
    for (const QString& name : {u"geoip-ru.srs"_s, u"geosite-category-ru.srs"_s}) {
      QFile file(m_cores.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }

  void outputsAreUnchanged() {
    const QMap<QString, QByteArray> configs = inputs();
    QVERIFY(!configs.isEmpty());
    QByteArrayList actual;
    QMap<QByteArray, QByteArray> texts;
    for (auto it = configs.begin(); it != configs.end(); ++it) {
      for (const CoreKind kind : {CoreKind::SingBox, CoreKind::Xray}) {
        const QByteArray text = outcome(kind, it.value(), m_cores.path());
        actual.append(line(it.key(), kind, text));
        texts.insert(actual.last(), text);
      }
    }
    if (qEnvironmentVariableIsSet("DAVAD_RECORD_GOLDEN")) {
      QFile file(goldenPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(actual.join('\n') + '\n');
      return;
    }
    const QByteArrayList expected = test::readFixture(u"sanitize/golden/outputs.txt"_s).trimmed().split('\n');
    for (const QByteArray& result : actual)
      QVERIFY2(expected.contains(result), texts.value(result).prepend(result + '\n').constData());
    QCOMPARE(actual.size(), expected.size());
  }
};

DAVAD_TEST_MAIN(Golden)
#include "tst_golden.moc"
