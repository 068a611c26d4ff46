#include "gen/errors.h"
#include "gen/runplan.h"
#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Every profile of the whole-link fixtures: one or more per scheme.
QList<Profile> fixtureProfiles() {
  QList<Profile> profiles;
  const QDir dir(QStringLiteral(DAVAD_TESTS_DIR "/import/fixtures"));
  for (const QString& name : dir.entryList({u"links_*.json"_s})) {
    const auto rows = QJsonDocument::fromJson(test::readFixture(u"import/fixtures/"_s + name)).array();
    for (const QJsonValue& row : rows)
      if (row[u"profile"_s].isObject())
        profiles.append(Profile::fromJson(row[u"profile"_s].toObject()));
  }
  return profiles;
}

// A whole Xray configuration kept as a custom profile, with sections and keys
// of its own that the adapter takes out before it runs.
Profile customXrayProfile() {
  const QJsonObject fixture =
      QJsonDocument::fromJson(test::readFixture(u"gen/fixtures/xray_custom.json"_s)).object();
  return Profile::fromJson(fixture[u"profile"_s].toObject());
}

}  // namespace

// The generators and the sanitiser are written apart; every configuration the
// client generates must pass the sanitiser unchanged, or connections would fail.
class GeneratedPasses : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void generatedConfigurationsPassUnchanged_data() {
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("withConnectionExtras");
    QTest::addRow("tun global") << QJsonObject{} << true;
    QTest::addRow("proxy bypass-lan with LAN login")
        << QJsonObject{{u"mode"_s, u"proxy"_s},
                       {u"routing"_s, u"bypass-lan"_s},
                       {u"allowLan"_s, true},
                       {u"proxyUser"_s, u"user"_s},
                       {u"proxyPass"_s, u"secret"_s},
                       {u"rulesDirect"_s, QJsonArray{u"example.ru"_s, u"10.0.0.0/8"_s}},
                       {u"rulesBlock"_s, QJsonArray{u"geosite:ads"_s}}}
        << true;
    QTest::addRow("tun bypass-ru with apps, ipv6 and xray preferred")
        << QJsonObject{{u"routing"_s, u"bypass-ru"_s},         {u"ipv6"_s, true},
                       {u"preferredCore"_s, u"xray"_s},        {u"appMode"_s, u"exclude"_s},
                       {u"apps"_s, QJsonArray{u"game.exe"_s}}, {u"logLevel"_s, u"debug"_s}}
        << true;
    QTest::addRow("probe: proxy without extras, sing-box preferred")
        << QJsonObject{{u"mode"_s, u"proxy"_s},
                       {u"preferredCore"_s, u"sing-box"_s},
                       {u"logLevel"_s, u"error"_s}}
        << false;
  }
  void generatedConfigurationsPassUnchanged() {
    QFETCH(QJsonObject, patch);
    QFETCH(bool, withConnectionExtras);
    QTemporaryDir cores;
    QVERIFY(cores.isValid());
    const AppSettings settings = AppSettings().patched(patch);
    GenEnv env;
    if (withConnectionExtras) {
      env.clashPort = 9090;
      env.clashSecret = u"0123456789abcdef0123456789abcdef"_s;
      env.metricsPort = 9091;
      env.xrayGeoData = true;
      for (const QString& tag : {u"geoip-ru"_s, u"geosite-category-ru"_s}) {
        QFile file(QDir(cores.path()).filePath(tag + u".srs"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        env.ruleSets.insert(tag, file.fileName());
      }
    }

    const Profile custom = customXrayProfile();
    const QList<Profile> profiles = fixtureProfiles() << custom;
    QVERIFY(!profiles.isEmpty());
    for (const Profile& profile : profiles) {
      RunPlan plan;
      try {
        plan = buildRunPlan(profile, settings, env);
      } catch (const UnsupportedProfile&) {
        QVERIFY2(profile != custom, qPrintable(profile.name));
        continue;  // refusals are the generators' own tests
      }
      for (const CoreProcessSpec& process : plan.processes) {
        QJsonObject config = process.config;
        QString error;
        const QString what = profile.name + u" / "_s + process.role;
        QVERIFY2(sanitizeConfig(process.core, config, cores.path(), &error, nullptr),
                 qPrintable(what + u": "_s + error));
        // A custom configuration may still hold settings the sanitiser drops
        // (a routing mark, say); it has to run, not to stay as it was.
        if (profile == custom)
          continue;
        QVERIFY2(
            config == process.config,
            qPrintable(what + u"\nbefore: "_s + QString::fromUtf8(QJsonDocument(process.config).toJson()) +
                       u"\nafter: "_s + QString::fromUtf8(QJsonDocument(config).toJson())));
      }
    }
  }
};

DAVAD_TEST_MAIN(GeneratedPasses)
#include "tst_generatedpasses.moc"
