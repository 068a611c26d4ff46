#include "import/netpolicy.h"
#include "testmain.h"
#include "update/manifest.h"
#include "update/manifest_p.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

const QString kSha = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

// A manifest whose "windows" section holds the given members (JSON text
// without braces) and whose root holds the extra members.
QByteArray manifest(const QString& section, const QString& rootExtra = {}) {
  QString text = u"{\"windows\":{"_s + section + u"}"_s;
  if (!rootExtra.isEmpty())
    text += u","_s + rootExtra;
  return (text + u"}"_s).toUtf8();
}

QString validSection(const QString& version = u"0.6.0"_s) {
  return u"\"version\":\"%1\",\"url\":\"https://davad.example/dl/setup.exe\",\"sha256\":\"%2\""_s.arg(version,
                                                                                                      kSha);
}

// Pads a manifest with blanks before its closing brace to exactly the given size.
QByteArray paddedTo(QByteArray bytes, qsizetype size) {
  bytes.insert(bytes.size() - 1, QByteArray(size - bytes.size(), ' '));
  return bytes;
}

}  // namespace

class Manifest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parseVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("components");  // empty: not a version
    QTest::addRow("blanks, capital v, suffix") << u" V0.5.8-beta "_s << QList<int>{0, 5, 8};
    QTest::addRow("build suffix") << u"1.2.3+build.7"_s << QList<int>{1, 2, 3};
    QTest::addRow("trailing dot") << u"1.2."_s << QList<int>{1, 2};
    QTest::addRow("one component") << u"v7"_s << QList<int>{7};
    QTest::addRow("nine digits") << u"123456789.0"_s << QList<int>{123456789, 0};
    QTest::addRow("leading zeros") << u"01.002"_s << QList<int>{1, 2};
    QTest::addRow("two dots in a row") << u"1..2"_s << QList<int>{};
    QTest::addRow("leading dot") << u".1.2"_s << QList<int>{};
    QTest::addRow("lone v") << u"v"_s << QList<int>{};
    QTest::addRow("two v") << u"vv1"_s << QList<int>{};
    QTest::addRow("dots only") << u"..."_s << QList<int>{};
    QTest::addRow("word") << u"abc"_s << QList<int>{};
    QTest::addRow("ten digits") << u"1.0000000000"_s << QList<int>{};
    QTest::addRow("blank") << u"  "_s << QList<int>{};
  }
  void parseVersion() {
    QFETCH(QString, text);
    QFETCH(QList<int>, components);
    const std::optional<QList<int>> parsed = update::parseVersion(text);
    QCOMPARE(parsed.has_value(), !components.isEmpty());
    if (parsed)
      QCOMPARE(*parsed, components);
  }

  void compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::addRow("numeric, not textual") << u"0.5.10"_s << u"0.5.9"_s << 1;
    QTest::addRow("1.10 after 1.9") << u"1.10"_s << u"1.9"_s << 1;
    QTest::addRow("older") << u"0.5.8"_s << u"0.5.9"_s << -1;
    QTest::addRow("missing part is zero") << u"1.2"_s << u"1.2.0"_s << 0;
    QTest::addRow("suffix ignored") << u"v1.2.0-rc1"_s << u"1.2"_s << 0;
    QTest::addRow("only b valid") << u"abc"_s << u"0.0.1"_s << -1;
    QTest::addRow("only a valid") << u"0.0.1"_s << u"abc"_s << 1;
    QTest::addRow("both invalid") << u"x"_s << u"y"_s << 0;
  }
  void compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(update::compareVersions(a, b), order);
  }

  void parseLatest_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    using K = update::ParsedLatest;
    const QByteArray valid = manifest(validSection());
    const QString deep8 = u"\"x\":[[[[[[[1]]]]]]]"_s;
    const QString deep9 = u"\"x\":[[[[[[[[1]]]]]]]]"_s;

    QTest::addRow("valid") << valid << int(K::Ok) << QString();
    QTest::addRow("exactly 64 KiB") << paddedTo(valid, 65536) << int(K::Ok) << QString();
    QTest::addRow("one byte more") << paddedTo(valid, 65537) << int(K::BadFile) << u"файл больше 64 КБ"_s;
    QTest::addRow("size before depth")
        << paddedTo(manifest(validSection(), deep9), 65537) << int(K::BadFile) << u"файл больше 64 КБ"_s;
    QTest::addRow("eight levels") << manifest(validSection(), deep8) << int(K::Ok) << QString();
    QTest::addRow("nine levels") << manifest(validSection(), deep9) << int(K::BadFile)
                                 << u"вложенность JSON больше 8"_s;
    QTest::addRow("depth before parsing")
        << QByteArray("[[[[[[[[[ not json") << int(K::BadFile) << u"вложенность JSON больше 8"_s;
    QTest::addRow("brackets inside strings")
        << manifest(validSection(), u"\"x\":\"[[[[[[[[[[[[\""_s) << int(K::Ok) << QString();
    QTest::addRow("not json") << QByteArray("{\"windows\":") << int(K::BadFile)
                              << u"не JSON: unterminated object"_s;
    QTest::addRow("array root") << QByteArray("[]") << int(K::BadFile) << u"в файле не JSON-объект"_s;
    QTest::addRow("no section") << QByteArray("{\"linux\":{}}") << int(K::NoSection)
                                << u"нет раздела «windows»"_s;
    QTest::addRow("section not an object")
        << QByteArray("{\"windows\":\"0.6.0\"}") << int(K::NoSection) << u"нет раздела «windows»"_s;
    QTest::addRow("no version") << manifest(u"\"url\":\"https://davad.example/a\""_s) << int(K::BadSection)
                                << u"неверный номер версии: "_s;
    QTest::addRow("numeric version") << manifest(u"\"version\":5"_s) << int(K::BadSection)
                                     << u"неверный номер версии: 5"_s;
    QTest::addRow("word version") << manifest(u"\"version\":\"new\\u0007\""_s) << int(K::BadSection)
                                  << u"неверный номер версии: new"_s;
    QTest::addRow("url null") << manifest(u"\"version\":\"1.0\",\"url\":null"_s) << int(K::BadSection)
                              << u"ссылка url не https или не с сайта сервиса: null"_s;
    QTest::addRow("url http") << manifest(u"\"version\":\"1.0\",\"url\":\"http://davad.example/a\""_s)
                              << int(K::BadSection)
                              << u"ссылка url не https или не с сайта сервиса: http://davad.example/a"_s;
    QTest::addRow("url elsewhere") << manifest(u"\"version\":\"1.0\",\"url\":\"https://evil.example/a\""_s)
                                   << int(K::BadSection)
                                   << u"ссылка url не https или не с сайта сервиса: https://evil.example/a"_s;
    QTest::addRow("url empty") << manifest(u"\"version\":\"1.0\",\"url\":\"\""_s) << int(K::BadSection)
                               << u"ссылка url не https или не с сайта сервиса: "_s;
    QTest::addRow("no url") << manifest(u"\"version\":\"1.0\""_s) << int(K::BadSection)
                            << u"нет ссылки на загрузку"_s;
    QTest::addRow("sha256 of 63 digits")
        << manifest(u"\"version\":\"1.0\",\"url\":\"https://davad.example/a\",\"sha256\":\"%1\""_s.arg(
               kSha.left(63)))
        << int(K::BadSection) << u"нет SHA-256 файла (sha256): "_s + kSha.left(63);
    QTest::addRow("sha256 not hex")
        << manifest(u"\"version\":\"1.0\",\"url\":\"https://davad.example/a\",\"sha256\":\"%1\""_s.arg(
               kSha.left(63) + u"g"_s))
        << int(K::BadSection) << u"нет SHA-256 файла (sha256): "_s + kSha.left(63) + u"g"_s;
    QTest::addRow("no sha256") << manifest(u"\"version\":\"1.0\",\"url\":\"https://davad.example/a\""_s)
                               << int(K::BadSection) << u"нет SHA-256 файла (sha256): "_s;
    QTest::addRow("channel elsewhere")
        << manifest(validSection(), u"\"channel\":\"https://evil.example/c\""_s) << int(K::Ok)
        << u"адрес канала не принят: https://evil.example/c"_s;
    QTest::addRow("channel null") << manifest(validSection(), u"\"channel\":null"_s) << int(K::Ok)
                                  << u"адрес канала не принят: null"_s;
    QTest::addRow("channel in the section is not read")
        << manifest(validSection() + u",\"channel\":\"https://t.me/davad\""_s) << int(K::Ok) << QString();
  }
  void parseLatest() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, error);
    const update::ParsedLatest parsed = update::parseLatest(bytes, u"windows"_s, false);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.kind, kind);
  }

  void parseLatestRelease() {
    const QByteArray bytes = manifest(
        u"\"version\":\" v0.6.1 \",\"url\":\"https://dl.davad.example/setup.exe\",\"sha256\":\"%1\","
        "\"notes\":\"Что нового:\\r\\n\\u202Eисправления\\t\",\"critical\":true"_s.arg(kSha.toUpper()),
        u"\"channel\":\"https://t.me/davad_news\""_s);
    const update::ParsedLatest parsed = update::parseLatest(bytes, u"windows"_s, false);
    QCOMPARE(parsed.kind, int(update::ParsedLatest::Ok));
    const update::Release expected{u"v0.6.1"_s, u"https://dl.davad.example/setup.exe"_s,
                                   kSha,        u"Что нового:\nисправления"_s,
                                   true,        u"https://t.me/davad_news"_s};
    QCOMPARE(parsed.release.version, expected.version);
    QCOMPARE(parsed.release.notes, expected.notes);
    QVERIFY(parsed.release == expected);
    QCOMPARE(parsed.error, QString());
  }

  void critical_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("critical");
    QTest::addRow("true") << u"true"_s << true;
    QTest::addRow("false") << u"false"_s << false;
    QTest::addRow("string true") << u"\"true\""_s << false;
    QTest::addRow("number 1") << u"1"_s << false;
    QTest::addRow("null") << u"null"_s << false;
  }
  void critical() {
    QFETCH(QString, value);
    QFETCH(bool, critical);
    const update::ParsedLatest parsed =
        update::parseLatest(manifest(validSection() + u",\"critical\":"_s + value), u"windows"_s, false);
    QCOMPARE(parsed.kind, int(update::ParsedLatest::Ok));
    QCOMPARE(parsed.release.critical, critical);
  }

  // The version that is compared is the version that was checked: cleaned
  // first, and refused rather than cut when it is too long.
  void versionIsCleanedBeforeItIsChecked_data() {
    QTest::addColumn<QString>("version");  // JSON string contents
    QTest::addColumn<QString>("stored");   // empty: refused
    QTest::addRow("direction mark inside") << u"0.\\u200E9.0"_s << u"0.9.0"_s;
    QTest::addRow("mark hides a bad version") << u"1\\u200E..2"_s << QString();
    QTest::addRow("control characters around") << u"\\u0001 1.2.3 \\u007F"_s << u"1.2.3"_s;
    QTest::addRow("32 characters") << u"1.2.3-"_s + QString(26, u'a') << u"1.2.3-"_s + QString(26, u'a');
    QTest::addRow("33 characters") << u"1.2.3-"_s + QString(27, u'a') << QString();
    QTest::addRow("33 with marks that go")
        << u"\\u200F1.2.3-"_s + QString(26, u'a') << u"1.2.3-"_s + QString(26, u'a');
    QTest::addRow("only marks and a digit-free rest") << u"\\u200Ev\\u200F"_s << QString();
  }
  void versionIsCleanedBeforeItIsChecked() {
    QFETCH(QString, version);
    QFETCH(QString, stored);
    const update::ParsedLatest parsed = update::parseLatest(
        manifest(
            u"\"version\":\"%1\",\"url\":\"https://davad.example/a\",\"sha256\":\"%2\""_s.arg(version, kSha)),
        u"windows"_s, false);
    if (stored.isEmpty()) {
      QCOMPARE(parsed.kind, int(update::ParsedLatest::BadSection));
      QVERIFY(parsed.error.startsWith(u"неверный номер версии: "_s));
    } else {
      QCOMPARE(parsed.kind, int(update::ParsedLatest::Ok));
      QCOMPARE(parsed.release.version, stored);
    }
  }

  void shown_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("absent") << QJsonValue(QJsonValue::Undefined) << QString();
    QTest::addRow("string cleaned") << QJsonValue(u"\u202Ehttp://x\n"_s) << u"http://x"_s;
    QTest::addRow("long string") << QJsonValue(QString(250, u'x')) << QString(200, u'x');
    QTest::addRow("cut keeps pairs whole") << QJsonValue(QString(199, u'x') + u"😀"_s) << QString(199, u'x');
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << u"null"_s;
    QTest::addRow("bool") << QJsonValue(false) << u"false"_s;
    QTest::addRow("integer") << QJsonValue(5) << u"5"_s;
    QTest::addRow("integral double, as the toolkit writes it") << QJsonValue(1.0) << u"1"_s;
    QTest::addRow("fraction") << QJsonValue(1.5) << u"1.5"_s;
    QTest::addRow("object") << QJsonValue(QJsonObject{{u"a"_s, QJsonArray{1, u"b"_s}}})
                            << u"{\"a\":[1,\"b\"]}"_s;
    QTest::addRow("long array") << QJsonValue(QJsonArray::fromStringList(QStringList(100, u"ab"_s)))
                                << (u"[\"ab\""_s + QString(u",\"ab\""_s).repeated(99) + u"]"_s).left(200);
  }
  void shown() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(update::shown(value), text);
  }

  void sanitizeNotes_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("cleaned");
    QTest::addRow("controls go, line feeds stay") << u" a\r\nb\tc\u200E\n"_s << u"a\nbc"_s;
    QTest::addRow("2500 cut to 2000") << QString(2500, u'x') << QString(2000, u'x');
    QTest::addRow("cut, then trimmed")
        << QString(1998, u'x') + u"  "_s + QString(500, u'y') << QString(1998, u'x');
    QTest::addRow("cut never splits a pair") << QString(1999, u'x') + u"😀 tail"_s << QString(1999, u'x');
    QTest::addRow("exactly 2000") << QString(1998, u'x') + u"😀"_s << QString(1998, u'x') + u"😀"_s;
  }
  void sanitizeNotes() {
    QFETCH(QString, notes);
    QFETCH(QString, cleaned);
    QCOMPARE(update::sanitizeNotes(notes), cleaned);
  }

  void links_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("telegram");
    QTest::addColumn<bool>("download");
    QTest::addRow("channel") << u"https://t.me/davad"_s << true << false;
    QTest::addRow("channel in capitals") << u"HTTPS://T.ME/davad"_s << true << false;
    QTest::addRow("prefix only") << u"https://t.me/"_s << false << false;
    QTest::addRow("no slash") << u"https://t.me"_s << false << false;
    QTest::addRow("http") << u"http://t.me/davad"_s << false << false;
    QTest::addRow("subdomain of telegram") << u"https://x.t.me/davad"_s << false << false;
    QTest::addRow("telegram as a prefix") << u"https://t.me.evil.example/davad"_s << false << false;
    QTest::addRow("user info") << u"https://t.me@evil.example/davad"_s << false << false;
    QTest::addRow("site") << u"https://davad.example/setup.exe"_s << false << true;
    QTest::addRow("site subdomain") << u"https://dl.davad.example/setup.exe"_s << false << true;
    QTest::addRow("site over http") << u"http://davad.example/setup.exe"_s << false << false;
  }
  void links() {
    QFETCH(QString, url);
    QFETCH(bool, telegram);
    QFETCH(bool, download);
    QCOMPARE(update::isTelegramChannelUrl(url), telegram);
    QCOMPARE(update::isTrustedDownloadUrl(url), download);
  }

  void sha256_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addRow("lower case") << kSha << true;
    QTest::addRow("upper case") << kSha.toUpper() << true;
    QTest::addRow("63 digits") << kSha.left(63) << false;
    QTest::addRow("65 digits") << kSha + u"0"_s << false;
    QTest::addRow("not hex") << kSha.left(63) + u"g"_s << false;
    QTest::addRow("full-width digit") << kSha.left(63) + u"０"_s << false;
  }
  void sha256() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(update::isSha256Hex(text), valid);
  }

  void platform() {
    QCOMPARE(update::currentPlatform(), u"windows"_s);
    QCOMPARE(update::platformTitle(update::currentPlatform()), u"Windows"_s);
    QCOMPARE(update::platformTitle(u"linux"_s), u"Linux"_s);
  }
};

DAVAD_TEST_MAIN(Manifest)
#include "tst_manifest.moc"
