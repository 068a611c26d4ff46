#include "model/util_plugins.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

class Plugins : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void known() {
    QVERIFY(isKnownSingboxPlugin(u"obfs-local"_s));
    QVERIFY(isKnownSingboxPlugin(u"v2ray-plugin"_s));
    for (const QString& name : {u"simple-obfs"_s, u"OBFS-LOCAL"_s, u"v2ray-plugin "_s, QString()})
      QVERIFY2(!isKnownSingboxPlugin(name), qPrintable(name));
  }

  void safeOpts_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QString>("safe");
    QTest::addRow("unknown key dropped")
        << u"obfs-local"_s << u"obfs=tls;obfs-host=cdn;fast-open"_s << u"obfs=tls;obfs-host=cdn"_s;
    QTest::addRow("flags, empty parts, backslash")
        << u"v2ray-plugin"_s << u";tls;;mode=websocket;path=/a\\b;host=h;loglevel=none"_s
        << u"tls;mode=websocket;host=h"_s;
    QTest::addRow("keys not trimmed") << u"obfs-local"_s << u" obfs=tls"_s << QString();
    QTest::addRow("keys case-sensitive") << u"v2ray-plugin"_s << u"Mode=quic;mux=4"_s << u"mux=4"_s;
    QTest::addRow("values kept as written") << u"v2ray-plugin"_s << u"host=a=b; "_s << u"host=a=b"_s;
    QTest::addRow("unknown plugin") << u"other-plugin"_s << u"mode=fast"_s << QString();
    QTest::addRow("no options") << u"obfs-local"_s << QString() << QString();
  }
  void safeOpts() {
    QFETCH(QString, plugin);
    QFETCH(QString, opts);
    QFETCH(QString, safe);
    QCOMPARE(safePluginOpts(plugin, opts), safe);
  }
};

DAVAD_TEST_MAIN(Plugins)
#include "tst_plugins.moc"
