#include "model/models.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

// A profile's boxed parts must behave as values: copies are independent and
// comparisons look at the contents, never at where they are kept.
class BoxedTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void copiesAreIndependent() {
    Profile original;
    original.tls.emplace().sni = u"a.example"_s;
    Profile copy = original;
    copy.tls->sni = u"b.example"_s;
    QCOMPARE(original.tls->sni, u"a.example"_s);

    Profile assigned;
    assigned.tls = TlsOptions{};
    assigned = original;
    assigned.tls->fp = u"chrome"_s;
    QCOMPARE(original.tls->fp, std::nullopt);

    assigned = Profile();
    QVERIFY(!assigned.tls);
    QVERIFY(original.tls);
  }

  void selfAssignmentKeepsTheValue() {
    Boxed<TransportOptions> transport = TransportOptions{};
    transport->path = u"/ws"_s;
    const Boxed<TransportOptions>& same = transport;
    transport = same;
    QCOMPARE(transport->path, u"/ws"_s);
  }

  void comparesContents() {
    Profile a;
    Profile b;
    QCOMPARE(a, b);
    a.transport = TransportOptions{};
    QVERIFY(a != b);
    QVERIFY(a.transport != std::nullopt);
    b.transport = TransportOptions{};
    QCOMPARE(a, b);
    b.transport->type = u"ws"_s;
    QVERIFY(a != b);
    b.transport = std::nullopt;
    QVERIFY(b.transport == std::nullopt);
    QCOMPARE(b.transport.value_or(TransportOptions{}).type, u"tcp"_s);
  }

  void emptyValueThrowsLikeAnOptional() {
    const Boxed<CustomConfig> custom;
    QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, custom.value());
  }
};

DAVAD_TEST_MAIN(BoxedTest)
#include "tst_boxed.moc"
