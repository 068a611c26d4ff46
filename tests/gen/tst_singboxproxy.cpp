#include "gen/errors.h"
#include "gen/singbox_outbound.h"
#include "import/jsonconfigs.h"
#include "import/links.h"
#include "profilejson.h"
#include "testmain.h"

#include <QJsonArray>

using namespace davad;
using namespace davad::gen;
using namespace Qt::StringLiterals;

namespace {

// The case's profile: parsed from its link, so the import and the generator are checked together,
// or written out as stored where no link can express it.
std::optional<Profile> profileOf(const QJsonObject& testCase) {
  if (!testCase.contains(u"link"_s))
    return Profile::fromJson(testCase[u"profile"_s].toObject());
  try {
    return parseLink(testCase[u"link"_s].toString(), Profile::manualGroup);
  } catch (const FormatError& error) {
    qWarning("%s", qPrintable(error.message));
    return std::nullopt;
  }
}

QByteArray compact(const QJsonArray& array) {
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace

class SingboxProxyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each case holds a share link or a stored profile and either the whole proxy side sing-box
  // gets or the refusal. Profiles with a ready-made sing-box item have a fixture of their own.
  void outbounds_data() {
    QTest::addColumn<QJsonObject>("testCase");
    for (const QString& fixture : {u"singbox_outbounds.json"_s, u"singbox_custom.json"_s}) {
      for (const QJsonValue& entry : test::jsonArray(test::readFixture(u"gen/fixtures/"_s + fixture)))
        QTest::addRow("%s", qPrintable(entry[u"name"_s].toString())) << entry.toObject();
    }
  }
  void outbounds() {
    QFETCH(QJsonObject, testCase);
    const std::optional<Profile> parsed = profileOf(testCase);
    QVERIFY2(parsed, "the link did not parse");
    const Profile& profile = *parsed;
    if (testCase.contains(u"error"_s)) {
      try {
        singboxProxy(profile, u"proxy"_s);
        QFAIL("the profile was not refused");
      } catch (const UnsupportedProfile& error) {
        QCOMPARE(error.message, testCase[u"error"_s].toString());
      }
      return;
    }
    const SingboxProxy proxy = singboxProxy(profile, u"proxy"_s);
    QCOMPARE(compact(proxy.outbounds), compact(testCase[u"outbounds"_s].toArray()));
    QCOMPARE(compact(proxy.endpoints), compact(testCase[u"endpoints"_s].toArray()));

    const SingboxProxy retagged = singboxProxy(profile, u"probe-out"_s);
    const QJsonArray& items = retagged.endpoints.isEmpty() ? retagged.outbounds : retagged.endpoints;
    QCOMPARE(items.first()[u"tag"_s].toString(), u"probe-out"_s);
  }

  // A whole sing-box configuration imported as profiles runs as the items it held, chain included;
  // a whole Xray configuration is refused.
  void importedConfigs() {
    const QJsonObject fixture = test::jsonObject(test::readFixture(u"gen/fixtures/singbox_import.json"_s));
    QList<QString> warnings;
    const QList<Profile> profiles =
        profilesFromSingboxConfig(fixture[u"config"_s].toObject(), Profile::manualGroup, &warnings);
    QVERIFY(warnings.isEmpty());
    const QJsonArray proxies = fixture[u"proxies"_s].toArray();
    QCOMPARE(profiles.size(), proxies.size());
    for (qsizetype i = 0; i < profiles.size(); ++i) {
      const SingboxProxy proxy = singboxProxy(profiles[i], u"proxy"_s);
      QCOMPARE(compact(proxy.outbounds), compact(proxies[i][u"outbounds"_s].toArray()));
      QCOMPARE(compact(proxy.endpoints), compact(proxies[i][u"endpoints"_s].toArray()));
    }

    const QJsonObject xray = test::jsonObject(
        R"({"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"x.example","port":443}]}}]})"_ba);
    const std::optional<Profile> xrayProfile = profileFromXrayConfig(xray, Profile::manualGroup, 0);
    QVERIFY(xrayProfile);
    try {
      singboxProxy(*xrayProfile, u"proxy"_s);
      QFAIL("an Xray configuration was handed to sing-box");
    } catch (const UnsupportedProfile& error) {
      QCOMPARE(error.message, u"Этот профиль запускается только на ядре Xray"_s);
    }
  }
};

DAVAD_TEST_MAIN(SingboxProxyTest)
#include "tst_singboxproxy.moc"
