#include "model/jsontext.h"
#include "model/jsonwrite.h"
#include "model/profiletext.h"
#include "recordcases.h"

#include <limits>
#include <string>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// What the direct writer must match: Qt's writer through jsonText.
QByteArray viaQt(const QJsonValue& value) {
  const QByteArray text = jsonText(QJsonObject{{u"v"_s, value}});
  return text.mid(5, text.size() - 6);  // {"v":...}
}

QByteArray direct(const QJsonValue& value) {
  QByteArray out("prefix");
  jsonwrite::appendValue(out, value);
  return out.mid(6);
}

// A code unit alone, between text, in each surrogate pairing, and at the
// first and the last place of a run of eight in long text.
QStringList codeUnitForms(QChar c) {
  return {QString(c),
          u"a"_s + c + u"b"_s,
          QString(c) + QChar(0xDC00),
          QString(QChar(0xD800)) + c,
          QString(c) + c,
          QString(c) + u"plain-text-of-sixteen"_s,
          u"seven u"_s + c + u"nits before, more after"_s};
}

}  // namespace

class JsonWriteTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Every UTF-16 code unit alone, between text, and in each surrogate
  // pairing, including the broken ones Qt escapes; in long text at the
  // first and the last place of a run of eight, which the writer copies whole
  // when all of it is plain ASCII. Qt writes the texts of a block of units as
  // one array, the direct writer each text on its own; a block that differs
  // is gone through text by text to name the unit.
  void everyCodeUnitAsQtWritesIt() {
    constexpr char32_t kBlock = 512;
    for (char32_t first = 0; first <= 0xFFFF; first += kBlock) {
      QJsonArray block;
      QByteArray texts = "[";
      for (char32_t unit = first; unit < first + kBlock; ++unit) {
        for (const QString& text : codeUnitForms(QChar(static_cast<char16_t>(unit)))) {
          if (!block.isEmpty())
            texts += ',';
          block.append(text);
          texts += direct(text);
        }
      }
      if (texts + ']' == viaQt(block))
        continue;
      for (char32_t unit = first; unit < first + kBlock; ++unit) {
        for (const QString& text : codeUnitForms(QChar(static_cast<char16_t>(unit)))) {
          if (direct(text) != viaQt(text))
            QFAIL(qPrintable(u"U+%1: %2 against %3"_s.arg(quint32(unit), 4, 16, QChar(u'0'))
                                 .arg(QString::fromLatin1(direct(text).toHex()),
                                      QString::fromLatin1(viaQt(text).toHex()))));
        }
      }
      QFAIL("the block differs as a whole only");
    }
  }

  void valuesAsQtWritesThem_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addRow("long text") << QJsonValue(QString(100000, QChar(u'ж')) + u"\uFEFF🇩🇪\n"_s);
    QTest::addRow("integer") << QJsonValue(qint64(-9007199254740993LL));
    QTest::addRow("fraction") << QJsonValue(0.1);
    QTest::addRow("huge") << QJsonValue(1e300);
    QTest::addRow("negative zero") << QJsonValue(-0.0);
    QTest::addRow("true") << QJsonValue(true);
    QTest::addRow("null") << QJsonValue(QJsonValue::Null);
    QTest::addRow("object with a mark")
        << QJsonValue(QJsonObject{{u"\uFEFFk"_s, QJsonArray{u"\uFEFFv"_s, 1.5, QJsonObject{}}}});
    QTest::addRow("array") << QJsonValue(QJsonArray{QJsonArray{}, u"x"_s, false});
  }
  void valuesAsQtWritesThem() {
    QFETCH(QJsonValue, value);
    QCOMPARE(direct(value), viaQt(value));
  }

  // The full fixture profile, then the same with each one key taken away,
  // so that every optional member is written both present and absent.
  void profilesAsQtWritesThem_data() {
    QTest::addColumn<QJsonObject>("stored");
    const QJsonObject full = test::fixtureObject(u"profile_full.json"_s);
    QTest::addRow("full") << full;
    QTest::addRow("empty") << QJsonObject();
    for (const QString& key : full.keys()) {
      QJsonObject without = full;
      without.remove(key);
      QTest::addRow("without %s", qPrintable(key)) << without;
      for (const QString& part : {u"tls"_s, u"transport"_s, u"custom"_s}) {
        QJsonObject inner = full.value(part).toObject();
        if (!inner.contains(key))
          continue;
        inner.remove(key);
        QTest::addRow("%s without %s", qPrintable(part), qPrintable(key))
            << test::overlaid(full, {{part, inner}});
      }
    }
    QTest::addRow("scalar extra") << test::overlaid(
        full, {{u"transport"_s, QJsonObject{{u"type"_s, u"ws"_s}, {u"extra"_s, 5}}}});
    QTest::addRow("marks and escapes") << test::overlaid(
        full, {{u"name"_s, u"a\"b\\c\u0001\u2028\uFEFF🇩🇪"_s}, {u"password"_s, u"\uFEFFx"_s}});
  }
  void profilesAsQtWritesThem() {
    QFETCH(QJsonObject, stored);
    const Profile profile = Profile::fromJson(stored);
    QByteArray out;
    appendProfileJson(out, profile);
    QCOMPARE(out, jsonText(profile.toJson()));
  }

  void profilesAsQtReadsThem_data() { profilesAsQtWritesThem_data(); }
  void profilesAsQtReadsThem() {
    QFETCH(QJsonObject, stored);
    const QByteArray text = jsonText(stored);
    JsonScanner scanner(text);
    TextPool pool;
    Profile read;
    QVERIFY(readProfileJson(scanner, pool, read));
    QVERIFY(scanner.atEnd());
    QCOMPARE(read, Profile::fromJson(stored));
  }

  // The fixture sets every member of the records, so the rows above carry
  // each through the fast pair. A member added to a record stops this from
  // compiling until it is named here and set in the fixture.
  void fixtureSetsEveryMember() {
    const Profile profile = Profile::fromJson(test::fixtureObject(u"profile_full.json"_s));
    [[maybe_unused]] const auto& [id, groupId, name, protocol, server, port, uuid, password, username, method,
                                  flow, encryption, alterId, packetEncoding, tls, transport, pluginName,
                                  pluginOpts, opts, custom, source] = profile;
    QCOMPARE(profile.toJson().size(), 21);
    QVERIFY(tls && transport && custom);
    [[maybe_unused]] const auto& [sni, alpn, fp, insecure, disableSni, pbk, sid, spx, pin] = *tls;
    QCOMPARE(tls->toJson().size(), 9);
    [[maybe_unused]] const auto& [type, host, path, serviceName, authority, mode, headerType, seed, extra] =
        *transport;
    QCOMPARE(transport->toJson().size(), 9);
    [[maybe_unused]] const auto& [core, kind, json, deps] = *custom;
    QCOMPARE(custom->toJson().size(), 4);
  }

  // The array built through text is the one fromStringList makes, for every
  // UTF-16 code unit alone, between text and in each surrogate pairing.
  void stringArrayAsFromStringList() {
    QCOMPARE(jsonwrite::stringArray({}), QJsonArray());
    QStringList rules;
    for (int i = 0; i < 100; ++i)
      rules.append(u"domain:сервер-%1.example.com"_s.arg(i));
    QCOMPARE(jsonwrite::stringArray(rules), QJsonArray::fromStringList(rules));
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
      const QChar c(static_cast<char16_t>(unit));
      const QStringList forms = {QString(c), u"a"_s + c + u"b"_s, QString(c) + QChar(0xDC00),
                                 QString(QChar(0xD800)) + c, QString(c) + c};
      const QJsonArray built = jsonwrite::stringArray(forms);
      if (built != QJsonArray::fromStringList(forms) ||
          built.toVariantList() != QVariantList(forms.begin(), forms.end()))
        QFAIL(qPrintable(u"U+%1"_s.arg(quint32(unit), 4, 16, QChar(u'0'))));
    }
  }

  // An object built through its text reads back as the object inserted
  // member by member, whatever the texts hold, a key too long for one append
  // included.
  void objectBuilderReadsAsInserted() {
    const QString texts[] = {u"bbr"_s,
                             u"Ж 🇩🇪 \"\\/\n\t"_s,
                             QString(QChar(0xFEFF)) + u"a"_s,
                             QString(QChar(0xD800)) + u"x"_s,
                             QString(QChar(0xDC00)),
                             QString(QChar(0)) + QChar(0x1F),
                             QString()};
    jsonwrite::ObjectBuilder opts;
    QJsonObject inserted;
    QCOMPARE(opts.object(), inserted);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      const QByteArray key = "text" + QByteArray::number(qulonglong(i));
      opts.string(key.toStdString(), texts[i]);
      inserted.insert(QString::fromLatin1(key), texts[i]);
    }
    for (const qint64 number : {qint64(0), qint64(-7), qint64(100000), std::numeric_limits<qint64>::max()}) {
      const QByteArray key = "number" + QByteArray::number(number);
      opts.integer(key.toStdString(), number);
      inserted.insert(QString::fromLatin1(key), number);
    }
    const std::string longKey(100, 'k');
    opts.string(longKey, u"v"_s);
    inserted.insert(QString::fromStdString(longKey), u"v"_s);
    QCOMPARE(opts.object(), inserted);
  }

  // A key longer than the writer's buffer for one member is written whole.
  void longKeyAsQtWritesIt() {
    const QString key(100, u'k');
    QByteArray out;
    {
      jsonwrite::ObjectWriter object(out);
      object.integer("a", 1);
      object.string(key.toStdString(), u"v"_s);
    }
    QCOMPARE(out, jsonText(QJsonObject{{u"a"_s, 1}, {key, u"v"_s}}));
    out.clear();
    {
      jsonwrite::ObjectWriter object(out);
      object.string(key.toStdString(), u"v"_s);
    }
    QCOMPARE(out, jsonText(QJsonObject{{key, u"v"_s}}));
  }
};

DAVAD_TEST_MAIN(JsonWriteTest)
#include "tst_jsonwrite.moc"
