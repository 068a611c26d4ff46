#include "import/links.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString prefix = u"mlkem768x25519plus.native.0rtt."_s;
const QString key43 = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJK-_0123"_s;

}  // namespace

class VlessEncryptionTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void grammar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const QString key1579 = u"k"_s.repeated(1579);
    QTest::addRow("one key, no triples") << prefix + key43 << true;
    QTest::addRow("xorpub 1rtt") << u"mlkem768x25519plus.xorpub.1rtt."_s + key43 << true;
    QTest::addRow("random") << u"mlkem768x25519plus.random.0rtt."_s + key43 << true;
    QTest::addRow("long key then short key") << prefix + key1579 + u'.' + key43 << true;
    QTest::addRow("two triples, odd one not counted") << prefix + u"100-35-35.75-0-111."_s + key43 << true;
    QTest::addRow("sum at the limit") << prefix + u"100-65553-35.0-0-0.0-0-0."_s + key43 << true;
    QTest::addRow("sum over the limit") << prefix + u"100-65553-35.0-0-0.0-1-0."_s + key43 << false;
    QTest::addRow("many large triples") << prefix + u"100-99999-99999."_s.repeated(5000) + key43 << false;
    QTest::addRow("first triple 99") << prefix + u"99-35-35."_s + key43 << false;
    QTest::addRow("first triple second 34") << prefix + u"100-34-35."_s + key43 << false;
    QTest::addRow("first triple third 34") << prefix + u"100-35-34."_s + key43 << false;
    QTest::addRow("later triple may be small") << prefix + u"100-35-35.0-0-0.1-2-3."_s + key43 << true;
    QTest::addRow("two fields") << prefix + u"100-35."_s + key43 << false;
    QTest::addRow("four fields") << prefix + u"100-35-35-1."_s + key43 << false;
    QTest::addRow("six digits") << prefix + u"100-35-100000."_s + key43 << false;
    QTest::addRow("empty field") << prefix + u"100--35."_s + key43 << false;
    QTest::addRow("non-ascii digit") << prefix + u"100-35-٣٥."_s + key43 << false;
    QTest::addRow("key of 44") << prefix + key43 + u'x' << false;
    QTest::addRow("key of 42") << prefix + key43.left(42) << false;
    QTest::addRow("key with plus") << prefix + u'+' + key43.mid(1) << false;
    QTest::addRow("key with equals") << prefix + key43.left(42) + u'=' << false;
    QTest::addRow("fixed parts alone") << u"mlkem768x25519plus.native.0rtt"_s << false;
    QTest::addRow("only triples") << prefix + u"100-35-35"_s << false;
    QTest::addRow("key then triple") << prefix + key43 + u".100-35-35"_s << false;
    QTest::addRow("empty part") << prefix + u"."_s + key43 << false;
    QTest::addRow("trailing dot") << prefix + key43 + u'.' << false;
    QTest::addRow("wrong case") << u"MLKEM768x25519plus.native.0rtt."_s + key43 << false;
    QTest::addRow("unknown mode") << u"mlkem768x25519plus.native.2rtt."_s + key43 << false;
    QTest::addRow("none") << u"none"_s << false;
  }
  void grammar() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidVlessEncryption(text), valid);
  }
};

DAVAD_TEST_MAIN(VlessEncryptionTest)
#include "tst_vlessencryption.moc"
