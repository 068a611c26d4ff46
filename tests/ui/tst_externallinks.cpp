#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "ui/shell/externallinks.h"
#include "uitestmain.h"

#include <sys/stat.h>

using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

const QString kShare = u"vless://id@host:443?security=tls#A"_s;

QString b64(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

}  // namespace

class ExternalLinksTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
      return {};
    file.write(bytes);
    return file.fileName();
  }

 private Q_SLOTS:
  void plan_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("importAtOnce");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    const QString own = u"https://davad.example/s/abc"_s;
    QTest::newRow("own site") << u"vodevuvo://add/"_s + own << true << u"vodevuvo://add/"_s + own << false;
    QTest::newRow("scheme in capitals")
        << u"DAVAD://import?url="_s + own << true << u"DAVAD://import?url="_s + own << false;
    QTest::newRow("plain http") << u"davad://add/http://davad.example/s"_s << false
                                << u"http://davad.example/s"_s << true;
    QTest::newRow("foreign host") << u"davad://add/https://evil.example/s"_s << false
                                  << u"https://evil.example/s"_s << true;
    QTest::newRow("extra inline link")
        << u"davad://subscribe/"_s + b64(own + u"\n"_s + kShare) << false << own + u"\n"_s + kShare << true;
    QTest::newRow("nothing inside") << u"davad://import/=="_s << false << u"davad://import/=="_s << true;
    QTest::newRow("share link") << kShare << false << kShare << false;
  }

  void plan() {
    QFETCH(QString, link);
    QFETCH(bool, importAtOnce);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    const LinkPlan plan = planExternalLink(link);
    QCOMPARE(plan.importAtOnce, importAtOnce);
    QCOMPARE(plan.text, text);
    QCOMPARE(plan.warning, warned ? kForeignLinkWarning : QString());
  }

  void longLinkIsCutOnAWholeCharacter() {
    const QString link = kShare + u"#"_s + QString(kLinkLimit, u'a');
    QCOMPARE(planExternalLink(link).text, link.left(kLinkLimit));
    // An emoji across the limit is left out whole.
    const QString emoji = QString(kLinkLimit - 1, u'a') + u"😀"_s;
    QCOMPARE(planExternalLink(emoji).text, QString(kLinkLimit - 1, u'a'));
  }

  void drops_data() {
    QTest::addColumn<QStringList>("files");  // written below: name=size or name=text
    QTest::addColumn<QStringList>("urls");   // "file:<name>" or a URL
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    QTest::newRow("browser link") << QStringList() << QStringList{u"https://sub.example/s?x=1"_s} << QString()
                                  << u"https://sub.example/s?x=1"_s;
    QTest::newRow("big file and a link")
        << QStringList{u"big.txt=2097152"_s} << QStringList{u"file:big.txt"_s, kShare} << QString() << kShare;
    QTest::newRow("small files in order")
        << QStringList{u"a.txt=ss://a@b:1"_s, u"b.txt=  ss://c@d:2 "_s}
        << QStringList{u"file:a.txt"_s, u"file:b.txt"_s} << QString() << u"ss://a@b:1\n  ss://c@d:2"_s;
    QTest::newRow("unreadable file falls back to the text")
        << QStringList() << QStringList{u"file:missing.txt"_s} << u" "_s + kShare << kShare;
    QTest::newRow("empty drop") << QStringList() << QStringList() << QString() << QString();
    QTest::newRow("only white space") << QStringList() << QStringList() << u" \n\t"_s << QString();
  }

  void drops() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, urls);
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    QVERIFY(m_dir.isValid());
    for (const QString& file : files) {
      const QString name = file.section(u'=', 0, 0);
      const QString content = file.section(u'=', 1);
      bool isSize = false;
      const int size = content.toInt(&isSize);
      QVERIFY(!writeFile(name, isSize ? QByteArray(size, 'v') : content.toUtf8()).isEmpty());
    }
    QList<QUrl> list;
    for (const QString& url : urls)
      list.append(url.startsWith(u"file:"_s) ? QUrl::fromLocalFile(m_dir.filePath(url.mid(5))) : QUrl(url));
    QMimeData data;
    if (!list.isEmpty())
      data.setUrls(list);
    if (!plain.isNull())
      data.setText(plain);
    QCOMPARE(dropText(data), expected);
  }

  // What could hold the window is never opened: a named pipe, or a file on a
  // share (written here as "/" before a local path, which this system reads
  // as the same file).
  void dropsReadOnlyRegularLocalFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << u"fifo"_s;
    QTest::newRow("share") << u"share"_s;
  }
  void dropsReadOnlyRegularLocalFiles() {
    QFETCH(QString, kind);
    const QString file = writeFile(u"list.txt"_s, "ss://leaked@b:1");
    QString dropped = m_dir.filePath(kind);
    if (kind == u"fifo"_s)
      QCOMPARE(mkfifo(QFile::encodeName(dropped).constData(), 0600), 0);
    else
      dropped = u"/"_s + file;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    data.setText(kShare);
    QCOMPARE(dropText(data), kShare);
  }

  void dropIsCutAtOneMebibyte() {
    QMimeData data;
    data.setText(QString(kDropLimit + 10, u'x'));
    QCOMPARE(dropText(data).size(), kDropLimit);
  }
};

DAVAD_UI_TEST_MAIN(ExternalLinksTest)
#include "tst_externallinks.moc"
