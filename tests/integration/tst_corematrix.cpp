#include "gen/errors.h"
#include "gen/runplan.h"
#include "import/links.h"
#include "import/subscription.h"
#include "sanitize/sanitize.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

struct Variant {
  QString name;
  QJsonObject patch;
  bool connectionExtras = true;
};

// Routing modes, LAN with a login, user rules of every prefix and DNS
// addresses of every form, spread over a few settings.
QList<Variant> variants() {
  const QJsonArray everyPrefix{u"example.ru"_s,
                               u"domain:direct.example"_s,
                               u"full:full.example"_s,
                               u"keyword:shop"_s,
                               u"regexp:^re\\.example$"_s,
                               u"10.0.0.0/8"_s,
                               u"geosite:category-ru"_s,
                               u"geoip:ru"_s};
  return {
      {u"defaults, probe"_s, {}, false},
      {u"bypass-lan, LAN login, rules, DNS by name"_s,
       {{u"routing"_s, u"bypass-lan"_s},
        {u"allowLan"_s, true},
        {u"proxyUser"_s, u"user"_s},
        {u"proxyPass"_s, u"secret"_s},
        {u"rulesDirect"_s, everyPrefix},
        {u"rulesProxy"_s, QJsonArray{u"proxy.example"_s, u"geoip:us"_s, u"keyword:tube"_s}},
        {u"rulesBlock"_s, QJsonArray{u"geosite:category-ads-all"_s, u"full:ads.example"_s}},
        {u"dnsRemote"_s, u"tls://dns.google"_s},
        {u"dnsDirect"_s, u"https://dns.google/dns-query"_s}}},
      {u"bypass-ru, ipv6, QUIC by name, DHCP, apps excluded"_s,
       {{u"routing"_s, u"bypass-ru"_s},
        {u"ipv6"_s, true},
        {u"dnsRemote"_s, u"quic://dns.adguard-dns.com"_s},
        {u"dnsDirect"_s, u"dhcp://auto"_s},
        {u"appMode"_s, u"exclude"_s},
        {u"apps"_s, QJsonArray{u"game.exe"_s}}}},
      {u"bypass-lan, plain IP, DoT by IP, apps included"_s,
       {{u"routing"_s, u"bypass-lan"_s},
        {u"dnsRemote"_s, u"8.8.8.8"_s},
        {u"dnsDirect"_s, u"tls://1.1.1.1"_s},
        {u"appMode"_s, u"include"_s},
        {u"apps"_s, QJsonArray{u"browser.exe"_s}},
        {u"logLevel"_s, u"debug"_s},
        {u"tunStack"_s, u"gvisor"_s}}},
      {u"global, h3 by name, DoT by name"_s,
       {{u"dnsRemote"_s, u"h3://dns.google/dns-query"_s},
        {u"dnsDirect"_s, u"tls://common.dot.dns.yandex.net"_s},
        {u"tunStack"_s, u"system"_s}}},
      {u"bypass-ru, TCP by IPv6, UDP with port"_s,
       {{u"routing"_s, u"bypass-ru"_s},
        {u"dnsRemote"_s, u"tcp://[2001:4860:4860::8888]:53"_s},
        {u"dnsDirect"_s, u"udp://77.88.8.8:53"_s}}},
      {u"remote DoH by name, direct localhost"_s,
       {{u"dnsRemote"_s, u"https://dns.cloudflare.com/dns-query"_s},
        {u"dnsDirect"_s, u"localhost"_s},
        {u"logLevel"_s, u"error"_s}}},
  };
}

// One profile per link of every scheme, and the profiles of imported whole configurations.
QList<Profile> matrixProfiles() {
  QList<Profile> profiles;
  const QString links = QString::fromUtf8(test::readFixture(u"integration/fixtures/matrix_links.txt"_s));
  for (const QString& line : links.split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    try {
      const std::optional<Profile> profile = parseLink(line, u"matrix"_s);
      if (!profile)
        qFatal("not a link: %s", qPrintable(line));
      profiles.append(*profile);
    } catch (const FormatError& error) {
      qFatal("%s: %s", qPrintable(line), qPrintable(error.message));
    }
  }
  for (const QString& name : {u"matrix_singbox.json"_s, u"matrix_xray.json"_s}) {
    const ParsedBody body = parseSubscriptionBody(
        QString::fromUtf8(test::readFixture(u"integration/fixtures/"_s + name)), u"imported"_s);
    if (!body.errors.isEmpty())
      qFatal("%s: %s", qPrintable(name), qPrintable(body.errors.join(u"; "_s)));
    profiles.append(body.profiles);
  }
  return profiles;
}

// Writes each distinct configuration once, named by number and core, with an
// index of where it came from; the core checker reads the folder afterwards.
class MatrixFolder {
 public:
  explicit MatrixFolder(const QString& path) : m_enabled(!path.isEmpty()), m_dir(path) {}

  bool enabled() const { return m_enabled; }

  void add(const CoreProcessSpec& process, const QString& origin) {
    const QByteArray json = QJsonDocument(process.config).toJson(QJsonDocument::Indented);
    const QByteArray digest = QCryptographicHash::hash(json, QCryptographicHash::Sha1);
    if (m_seen.contains(digest))
      return;
    m_seen.insert(digest);
    const QString core = process.core == CoreKind::Xray ? u"xray"_s : u"singbox"_s;
    const QString name = u"%1.%2.json"_s.arg(m_seen.size(), 5, 10, QLatin1Char('0')).arg(core);
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
      qFatal("cannot write %s", qPrintable(file.fileName()));
    m_index += (name + u'\t' + origin + u'\n').toUtf8();
  }

  void writeIndex() const {
    QFile file(m_dir.filePath(u"index.txt"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(m_index) != m_index.size())
      qFatal("cannot write %s", qPrintable(file.fileName()));
  }

 private:
  bool m_enabled;
  QDir m_dir;
  QSet<QByteArray> m_seen;
  QByteArray m_index;
};

}  // namespace

// Links of every scheme and imported configurations, for both cores, proxy
// and TUN, under settings that cover every routing, rule and DNS form. Each
// configuration must pass the sanitiser unchanged and without warnings. With
// DAVAD_CORE_MATRIX_DIR set they are also written there for the core checker.
class CoreMatrix : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyPlanPassesTheSanitiserUnchanged() {
    QTemporaryDir cores;
    QVERIFY(cores.isValid());
    GenEnv connection;
    connection.clashPort = 9090;
    connection.clashSecret = u"0123456789abcdef0123456789abcdef"_s;
    connection.metricsPort = 9091;
    connection.xrayGeoData = true;
    for (const QString& tag : {u"geoip-ru"_s, u"geosite-category-ru"_s}) {
      QFile file(QDir(cores.path()).filePath(tag + u".srs"_s));
      QVERIFY(file.open(QIODevice::WriteOnly));
      connection.ruleSets.insert(tag, file.fileName());
    }

    const QString folderPath = qEnvironmentVariable("DAVAD_CORE_MATRIX_DIR");
    if (!folderPath.isEmpty())
      QVERIFY(QDir().mkpath(folderPath));
    MatrixFolder folder(folderPath);

    const QList<Profile> profiles = matrixProfiles();
    QSet<QString> refused;
    for (const Variant& variant : variants()) {
      for (const QString& core : {u"auto"_s, u"sing-box"_s, u"xray"_s}) {
        for (const QString& mode : {connmode::proxy, connmode::tun}) {
          QJsonObject patch = variant.patch;
          patch.insert(u"preferredCore"_s, core);
          patch.insert(u"mode"_s, mode);
          const AppSettings settings = AppSettings().patched(patch);
          const GenEnv env = variant.connectionExtras ? connection : GenEnv();
          for (const Profile& profile : profiles) {
            const QString origin = u"%1 | %2 | %3 %4"_s.arg(profile.name, variant.name, core, mode);
            RunPlan plan;
            try {
              plan = buildRunPlan(profile, settings, env);
            } catch (const UnsupportedProfile& error) {
              refused.insert(profile.name + u": "_s + error.message);
              continue;
            }
            for (const CoreProcessSpec& process : plan.processes) {
              QJsonObject config = process.config;
              QString error;
              QList<QString> warnings;
              const QString what = origin + u" | "_s + process.role;
              QVERIFY2(sanitizeConfig(process.core, config, cores.path(), &error, &warnings),
                       qPrintable(what + u": "_s + error));
              QVERIFY2(warnings.isEmpty(), qPrintable(what + u": "_s + warnings.join(u", "_s)));
              QVERIFY2(config == process.config,
                       qPrintable(what + u"\nbefore: "_s +
                                  QString::fromUtf8(QJsonDocument(process.config).toJson()) + u"\nafter: "_s +
                                  QString::fromUtf8(QJsonDocument(config).toJson())));
              if (folder.enabled())
                folder.add(process, what);
            }
          }
        }
      }
    }
    if (folder.enabled())
      folder.writeIndex();
    // Every link of the matrix is one a core can run.
    QVERIFY2(refused.isEmpty(), qPrintable(QStringList(refused.begin(), refused.end()).join(u'\n')));
  }
};

DAVAD_TEST_MAIN(CoreMatrix)
#include "tst_corematrix.moc"
