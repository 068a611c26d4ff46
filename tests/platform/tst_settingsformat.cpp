#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/settingsfile.h"
#include "platform/settingsformat.h"
#include "testmain.h"

using namespace Qt::Literals::StringLiterals;
using davad::platform::parseSettingsText;
using davad::platform::settingsText;

namespace {

// Every key and value as the toolkit's INI reader sees the file.
QSettings::SettingsMap toolkitRead(const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  QSettings::SettingsMap values;
  const QStringList keys = settings.allKeys();
  for (const QString& key : keys)
    values.insert(key, settings.value(key));
  return values;
}

// The same through the client's own reader.
QSettings::SettingsMap ownRead(const QString& path) {
  return davad::platform::readSettingsFile(path).value_or(QSettings::SettingsMap{{u"unreadable"_s, true}});
}

// Values as the client hands them to the store, over every escape and both
// kinds of section name.
QSettings::SettingsMap clientValues() {
  QByteArray everyByte;
  for (int b = 0; b < 256; ++b)
    everyByte += char(b);
  return {
      {u"notifications"_s, false},
      {u"dismissedAnnounce"_s, u"3f2a9c"_s},
      {u"appearance/theme"_s, u"black"_s},
      {u"appearance/liquid"_s, true},
      {u"window/geometry"_s, everyByte},
      {u"update/lastCheck"_s, u"2026-05-01T10:00:00Z"_s},
      {u"update/lastStatus"_s, u" Ошибка: сеть; повтор, \"позже\" = 5 \\ 🙂 "_s},
      {u"update/notified"_s, u"@Variant(\\0\\0\\0G)"_s},
      {u"update/dismissed"_s, u"a\0b1\tc\nd\re\x1f"_s},
      {u"expiryNotice/Sub 1/ä%"_s, u"2026-05-02"_s},
      {u"apps/проводник.exe"_s, u"C:\\Program Files\\Проводник\\проводник.exe"_s},
      {u"General/key"_s, u"@@"_s},
      {u"quoted/list"_s, QStringList{u"a"_s, u" b,c "_s}},
      {u"proxy/port"_s, 8080},
      {u"proxy/prevEnable"_s, -1},
  };
}

}  // namespace

class SettingsFormatTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  int m_serial = 0;

  // A new name each time: settings objects of one path share what was read.
  QString fileWith(const QByteArray& text) {
    const QString path = m_dir.filePath(u"ui-%1.ini"_s.arg(++m_serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }

 private Q_SLOTS:
  // Files written by hand or by older clients read as the toolkit reads them.
  void readsAsTheToolkit_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("sections and the general one")
        << "a=1\n[General]\nb=2\n[g]\nc=3\n[%General]\nd=4\n[GENERAL]\ne=5\n"_ba;
    QTest::addRow("escaped keys")
        << "[apps]\n%U043F%U0440.exe=1\nsub\\key=2\n%zz%4=3\nx%=4\n[a\\b]\nc=5\n%55=6\n"_ba;
    QTest::addRow("raw UTF-8 and bad bytes")
        << "ключ=значение\n[секция]\nk=\xd0\\n\xff\xfe x\nj=\xe2\x82\n"_ba;
    QTest::addRow("escapes")
        << "a=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\\q\nb=\\x41\\x4a2z\\101\\1018\\x\\\nc=\\x110041\\0\n"_ba;
    QTest::addRow("spaces and quotes")
        << "a =  x y  \nb=\" x \"\nc=\\  \nd=\"a\"b \"c\" \ne=\"open\n;still=open\"\n f\t=\ty\t\n"_ba;
    QTest::addRow("lists") << "a=x, y ,z\nb=\"x,y\"\nc=,\nd=@@x,@@y\ne=a,@ByteArray(\\xff),@@z,@w\n"_ba;
    QTest::addRow("comments and stray lines")
        << "; top\na=1 ; tail\nb=\"1;2\"\njunk\n[s\nc=3\n[t]x\nd=4\n;[u]\ne=5\n"_ba;
    QTest::addRow("line ends and joins") << "\ra=1\r\nb=2\\\r\nc\n\rd=\\\n4\n\n\ne=5"_ba;
    QTest::addRow("byte-order marks") << "\xef\xbb\xbf\xef\xbb\xbf"
                                         "a=1\n\xef\xbb\xbf"
                                         "b=2\n[s]\n"_ba;
    QTest::addRow("byte-order mark before a section") << "\xef\xbb\xbf[s]\na=1\n"_ba;
    QTest::addRow("toolkit notations")
        << "a=@ByteArray(\\xff\\x0)\nb=@String(x\\0y)\nc=@@Variant(x)\nd=@other\ne=@Rect(1 2 3)x\n"_ba;
    QTest::addRow("no value") << "a=@Invalid()\nb=@Invalid(x)\nc=x, @Invalid()\nd=\"@Invalid()\"\n"_ba;
    QTest::addRow("repeated keys and sections") << "[s]\na=1\n[t]\nb=2\n[s]\na=3\n[General]\ns\\a=4\n"_ba;
  }
  void readsAsTheToolkit() {
    QFETCH(QByteArray, text);
    QSettings::SettingsMap parsed;
    QVERIFY(parseSettingsText(text, parsed));
    const QSettings::SettingsMap expected = toolkitRead(fileWith(text));
    QCOMPARE(ownRead(fileWith(text)), expected);
    // Key for key, also where one section's key is another's group.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      QCOMPARE(parsed.value(it.key()).metaType(), it.value().metaType());
      QCOMPARE(parsed.value(it.key()), it.value());
    }
  }

  // What the toolkit would rebuild into any type, however it is escaped.
  void typedValuesDoNotRead_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("streamed") << "a=@Variant(\\0\\0\\0\\x1\\0)\n"_ba;
    QTest::addRow("hex escape") << "a=\\x40Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n"_ba;
    QTest::addRow("long hex escape") << "a=\\x0040Variant()\n"_ba;
    QTest::addRow("hex escape past 16 bits") << "a=\\x10040Variant()\n"_ba;
    QTest::addRow("octal escape") << "a=\\100Variant()\n"_ba;
    QTest::addRow("octal escape past 16 bits") << "a=\\200100Variant()\n"_ba;
    QTest::addRow("quoted") << "a=\"@Variant()\"\n"_ba;
    QTest::addRow("list element") << "a=true, \\100Variant()\n"_ba;
    QTest::addRow("date and time") << "[s]\nb=@DateTime(\\0)\n"_ba;
    QTest::addRow("rectangle") << "a=@Rect(1 2 3 4)\n"_ba;
  }
  void typedValuesDoNotRead() {
    QFETCH(QByteArray, text);
    QSettings::SettingsMap parsed;
    QVERIFY(!parseSettingsText(text, parsed));
  }

  // Byte for byte the toolkit's own output, so older clients read it too.
  void writesAsTheToolkit() {
    const QSettings::SettingsMap values = clientValues();
    const QString path = m_dir.filePath(u"written-by-toolkit.ini"_s);
    {
      QSettings toolkit(path, QSettings::IniFormat);
      for (auto it = values.cbegin(); it != values.cend(); ++it)
        toolkit.setValue(it.key(), it.value());
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Lines end in \n on both systems, whatever the toolkit does on this one;
    // the toolkit orders the sections as the system compares keys (ignoring
    // case on Windows), and readers take them in any order.
    const auto sections = [](const QByteArray& text) {
      QStringList parts = QString::fromUtf8(text).split(u"\n\n"_s);
      parts.sort();
      return parts;
    };
    QCOMPARE(sections(settingsText(values)), sections(written.readAll().replace("\r\n", "\n")));
  }

  // Every kind of value the writer takes is written as the toolkit writes it
  // and reads back, through a settings file, as the toolkit reads it: an empty
  // list as no value (which gives the empty list again), a one-element list
  // as its text.
  void writtenValuesReadBack_data() {
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    QTest::addRow("text") << QVariant(u"тема"_s) << QVariant(u"тема"_s);
    QTest::addRow("empty text") << QVariant(QString()) << QVariant(QString());
    QTest::addRow("text like a typed value") << QVariant(u"@Invalid()"_s) << QVariant(u"@Invalid()"_s);
    QTest::addRow("bytes") << QVariant("\0\xff,"_ba) << QVariant("\0\xff,"_ba);
    QTest::addRow("empty bytes") << QVariant(QByteArray()) << QVariant(QByteArray());
    QTest::addRow("truth value") << QVariant(true) << QVariant(u"true"_s);
    QTest::addRow("number") << QVariant(-1) << QVariant(u"-1"_s);
    QTest::addRow("empty list") << QVariant(QStringList()) << QVariant();
    QTest::addRow("one-element list") << QVariant(QStringList{u"a"_s}) << QVariant(u"a"_s);
    QTest::addRow("list of one empty text") << QVariant(QStringList{QString()}) << QVariant(QString());
    QTest::addRow("list of empty texts")
        << QVariant(QStringList{QString(), QString()}) << QVariant(QStringList{QString(), QString()});
    QTest::addRow("list") << QVariant(QStringList{u"a"_s, u" b,c "_s, u"@d"_s})
                          << QVariant(QStringList{u"a"_s, u" b,c "_s, u"@d"_s});
    QTest::addRow("empty list of values") << QVariant(QVariantList()) << QVariant();
    QTest::addRow("list of values") << QVariant(QVariantList{"x"_ba, u"y"_s, QVariant()})
                                    << QVariant(QVariantList{"x"_ba, u"y"_s, QVariant()});
    QTest::addRow("no value") << QVariant() << QVariant();
  }
  void writtenValuesReadBack() {
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    const QString path = m_dir.filePath(u"kinds-%1.ini"_s.arg(++m_serial));
    {
      davad::platform::SettingsFile own(path);
      own.setValue(u"apps/list"_s, written);
      QVERIFY(own.sync());
    }
    const QString toolkitPath = m_dir.filePath(u"kinds-toolkit-%1.ini"_s.arg(m_serial));
    QSettings(toolkitPath, QSettings::IniFormat).setValue(u"apps/list"_s, written);
    QFile own(path);
    QFile toolkit(toolkitPath);
    QVERIFY(own.open(QIODevice::ReadOnly) && toolkit.open(QIODevice::ReadOnly));
    // Lines end in \n on both systems, whatever the toolkit does on this one.
    QCOMPARE(own.readAll(), toolkit.readAll().replace("\r\n", "\n"));

    const davad::platform::SettingsFile back(path);
    QVERIFY(!back.wasUnreadable());
    QCOMPARE(back.value(u"apps/list"_s).metaType(), read.metaType());
    QCOMPARE(back.value(u"apps/list"_s), read);
    QCOMPARE(toolkitRead(path).value(u"apps/list"_s), read);
    if (written.metaType().id() == QMetaType::QStringList)
      QCOMPARE(back.value(u"apps/list"_s).toStringList(), written.toStringList());
  }

  void roundTrip() {
    const QSettings::SettingsMap values = clientValues();
    const QString path = m_dir.filePath(u"round-trip.ini"_s);
    {
      davad::platform::SettingsFile own(path);
      for (auto it = values.cbegin(); it != values.cend(); ++it)
        own.setValue(it.key(), it.value());
      QVERIFY(own.sync());
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    const QSettings::SettingsMap back = ownRead(fileWith(text));
    QCOMPARE(back, toolkitRead(fileWith(text)));
    QCOMPARE(back.keys(), values.keys());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
      QCOMPARE(back.value(it.key()), it.value());
  }
};

DAVAD_TEST_MAIN(SettingsFormatTest)
#include "tst_settingsformat.moc"
