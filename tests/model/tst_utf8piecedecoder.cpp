#include "model/utf8piecedecoder.h"
#include "testmain.h"

#include <QRandomGenerator>

using namespace davad;

// Decoding in pieces gives what one decoding of all the bytes gives, however
// the bytes are cut.
class Utf8PieceDecoderTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void asOneDecoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("byte-order mark first") << QByteArray(
        "\xEF\xBB\xBF"
        "a\nb");
    QTest::addRow("byte-order mark after a line feed") << QByteArray(
        "a\n\xEF\xBB\xBF"
        "b\n\xEF\xBB\xBF");
    QTest::addRow("sequence across a cut") << QByteArray("\xD0\x9F\xD1\x80\xF0\x9F\x98\x80\n\xC3\xA9");
    QTest::addRow("broken sequence before a line feed") << QByteArray("a\xF0\x9F\x98\n\xC3\n\xE2\x82");
    QTest::addRow("invalid bytes") << QByteArray("\xFF\xFE\xC0\xAF\xED\xA0\x80\n\xF4\x90\x80\x80");
    QTest::addRow("broken sequence before a carriage return")
        << QByteArray("a\xF0\x9F\x98\r\xC3\r\n\xE2\x82");
    QTest::addRow("byte-order mark after a carriage return") << QByteArray(
        "a\r\xEF\xBB\xBF"
        "b\r\n\xEF\xBB\xBF");
    QTest::addRow("no line end") << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    QTest::addRow("only line ends") << QByteArray("\n\r\r\n\n");
    QTest::addRow("empty") << QByteArray();
  }
  void asOneDecoding() {
    QFETCH(QByteArray, bytes);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
      for (qsizetype second = cut; second <= bytes.size(); ++second) {
        Utf8PieceDecoder lines;
        lines.append(QByteArrayView(bytes).first(cut));
        lines.append(QByteArrayView(bytes).sliced(cut, second - cut));
        lines.append(QByteArrayView(bytes).sliced(second));
        QCOMPARE(lines.finish(), QString::fromUtf8(bytes));
      }
    }
  }

  void randomBytesInRandomPieces() {
    static const char kPool[] =
        "\xEF\xBB\xBF\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80\xFF\xC0\x61\n\n\r\r\xE2\x82\xAC\xF4\x90";
    QRandomGenerator random(56);
    for (int round = 0; round < 20000; ++round) {
      QByteArray bytes;
      for (int i = random.bounded(24); i > 0; --i)
        bytes += kPool[random.bounded(int(sizeof kPool) - 1)];
      Utf8PieceDecoder lines;
      for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype size = qMin(bytes.size() - at, qsizetype(random.bounded(1, 6)));
        lines.append(QByteArrayView(bytes).sliced(at, size));
        at += size;
        const QByteArrayView head = QByteArrayView(bytes).first(at);
        QCOMPARE(lines.pending(), at - qMax(head.lastIndexOf('\n'), head.lastIndexOf('\r')) - 1);
      }
      QCOMPARE(lines.finish(), QString::fromUtf8(bytes));
    }
  }

  // A line is decoded once it has ended, whatever ends it: only the bytes
  // of the unfinished last line wait.
  void onlyTheUnfinishedLineWaits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("line feeds") << QByteArray("trojan://a\ntrojan://b\ntroj");
    QTest::addRow("carriage returns alone") << QByteArray("trojan://a\rtrojan://b\rtroj");
    QTest::addRow("both") << QByteArray("trojan://a\r\ntrojan://b\r\ntroj");
  }
  void onlyTheUnfinishedLineWaits() {
    QFETCH(QByteArray, bytes);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
      const QByteArrayView head = QByteArrayView(bytes).first(cut);
      Utf8PieceDecoder lines;
      lines.append(head);
      QCOMPARE(lines.pending(), cut - qMax(head.lastIndexOf('\n'), head.lastIndexOf('\r')) - 1);
      lines.append(QByteArrayView(bytes).sliced(cut));
      QCOMPARE(lines.finish(), QString::fromLatin1(bytes));
    }
  }

  // The decoder can be used again once the text is taken.
  void finishEmptiesTheDecoder() {
    Utf8PieceDecoder lines;
    lines.append("a\nb");
    QCOMPARE(lines.finish(), QStringLiteral("a\nb"));
    lines.append(
        "\xEF\xBB\xBF"
        "c");
    QCOMPARE(lines.finish(), QStringLiteral("c"));
  }
};

DAVAD_TEST_MAIN(Utf8PieceDecoderTest)
#include "tst_utf8piecedecoder.moc"
