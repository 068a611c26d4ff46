#include "model/models.h"
#include "model/sharedparts.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Where a box keeps its value, read without asking for a copy of its own.
template <typename T>
const T* place(const Boxed<T>& box) {
  return &*box;
}

TlsOptions reality(const QString& sni) {
  TlsOptions tls;
  tls.sni = sni;
  tls.fp = u"chrome"_s;
  tls.pbk = u"SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc"_s;
  return tls;
}

Profile server(const QString& id, const TlsOptions& tls, const QString& transportType) {
  Profile p;
  p.id = id;
  p.tls = tls;
  p.transport = TransportOptions{};
  p.transport->type = transportType;
  return p;
}

}  // namespace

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

  // Copies share the value until one is written to; every way of writing
  // leaves the other copy as it was.
  void copiesShareUntilWritten() {
    Profile original;
    original.tls = reality(u"a.example"_s);
    const Profile reader = original;
    QCOMPARE(place(reader.tls), place(original.tls));

    Profile viaMember = original;
    viaMember.tls->sni = u"b.example"_s;
    Profile viaValue = original;
    viaValue.tls.value().insecure = true;
    Profile viaAssign = original;
    viaAssign.tls = reality(u"c.example"_s);
    Profile viaEmplace = original;
    viaEmplace.tls.emplace().fp = u"firefox"_s;
    Profile viaReset = original;
    viaReset.tls.reset();

    QCOMPARE(*original.tls, reality(u"a.example"_s));
    QCOMPARE(reader, original);
    QCOMPARE(viaMember.tls->sni, u"b.example"_s);
    QVERIFY(viaValue.tls->insecure);
    QCOMPARE(viaAssign.tls->sni, u"c.example"_s);
    QCOMPARE(viaEmplace.tls->fp, u"firefox"_s);
    QVERIFY(!viaReset.tls);
    for (const Profile* written : {&viaMember, &viaValue, &viaAssign, &viaEmplace})
      QVERIFY(place(written->tls) != place(original.tls));
  }

  // Profiles with equal parts end up holding one copy of them; the list reads
  // as before, and a later change to one profile shows in no other.
  void equalPartsShared() {
    QList<Profile> profiles;
    for (int i = 0; i < 12; ++i)
      profiles.append(server(QString::number(i), reality(u"shared.example"_s), u"tcp"_s));
    profiles[3] = server(u"3"_s, reality(u"other.example"_s), u"ws"_s);
    profiles[5].tls.reset();
    profiles[7].transport.reset();
    // Ten distinct values in a row, then the shared one again.
    for (int i = 0; i < 10; ++i)
      profiles.append(server(u"d%1"_s.arg(i), reality(u"d%1.example"_s.arg(i)), u"grpc"_s));
    profiles.append(server(u"last"_s, reality(u"shared.example"_s), u"tcp"_s));
    const QList<QJsonObject> before = [&] {
      QList<QJsonObject> json;
      for (const Profile& p : profiles)
        json.append(p.toJson());
      return json;
    }();

    shareEqualParts(profiles);

    for (qsizetype i = 0; i < profiles.size(); ++i)
      QCOMPARE(profiles.at(i).toJson(), before.at(i));
    for (int i : {1, 2, 4, 6, 7, 8, 9, 10, 11})
      QCOMPARE(place(profiles.at(i).tls), place(profiles.at(0).tls));
    for (int i : {1, 2, 4, 5, 6, 8, 9, 10, 11})
      QCOMPARE(place(profiles.at(i).transport), place(profiles.at(0).transport));
    QVERIFY(place(profiles.at(3).tls) != place(profiles.at(0).tls));
    QCOMPARE(profiles.last(), server(u"last"_s, reality(u"shared.example"_s), u"tcp"_s));

    profiles[1].tls->sid = u"6ba85179e30d4fc2"_s;
    profiles[2].transport->path = u"/ws"_s;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
      if (i == 1)
        QCOMPARE(profiles.at(i).tls->sid, u"6ba85179e30d4fc2"_s);
      else if (i == 2)
        QCOMPARE(profiles.at(i).transport->path, u"/ws"_s);
      else
        QCOMPARE(profiles.at(i).toJson(), before.at(i));
    }
  }

  void emptyValueThrowsLikeAnOptional() {
    const Boxed<CustomConfig> custom;
    QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, custom.value());
  }
};

DAVAD_TEST_MAIN(BoxedTest)
#include "tst_boxed.moc"
