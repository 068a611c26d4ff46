#include "import/links_p.h"
#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"
#include "model/jsonwrite.h"
#include "model/util_lists.h"
#include "model/util_numbers.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

constexpr int kMaxMbps = 100000;

}  // namespace

Profile parseHysteria2(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  Profile p = base(proto::hysteria2, uri);
  p.password = safeDecode(uri.userInfo);

  TlsOptions tls;
  tls.sni = uri.q({u"sni"_s, u"peer"_s});
  tls.alpn = splitList(uri.q({u"alpn"_s}));
  tls.insecure = truthy(uri.q({u"insecure"_s, u"allowInsecure"_s}).value_or(QString()));
  tls.pin = uri.q({u"pinSHA256"_s});
  p.tls = tls;

  jsonwrite::ObjectBuilder opts;
  // Both cores know only salamander, and refuse it without a password.
  if (const QString obfs = dart::toLower(uri.q({u"obfs"_s}).value_or(QString()));
      !obfs.isEmpty() && obfs != u"none") {
    if (obfs != u"salamander")
      throw FormatError(u"Hysteria2: обфускация «%1» не поддерживается"_s.arg(obfs));
    const QString password = uri.q({u"obfs-password"_s, u"obfsPassword"_s}).value_or(QString());
    if (password.isEmpty())
      throw FormatError(u"Hysteria2: для обфускации salamander нужен пароль (obfs-password)"_s);
    opts.string("obfs", obfs);
    opts.string("obfsPassword", password);
  }

  // A port list in the authority ("443,2000-3000") doubles as the hopping range.
  std::optional<QString> ports = uri.q({u"mport"_s, u"ports"_s});
  if (!ports && (uri.port.contains(QLatin1Char(',')) || uri.port.contains(QLatin1Char('-'))))
    ports = uri.port.toString();
  if (const auto normal = normalizePortRanges(ports))
    opts.string("ports", *normal);

  if (const auto up = parseBoundedInt(uri.q({u"upmbps"_s, u"up"_s}), 1, kMaxMbps))
    opts.integer("upMbps", *up);
  if (const auto down = parseBoundedInt(uri.q({u"downmbps"_s, u"down"_s}), 1, kMaxMbps))
    opts.integer("downMbps", *down);
  p.opts = opts.object();
  return p;
}

Profile parseHysteria(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  Profile p = base(proto::hysteria, uri);

  TlsOptions tls;
  tls.sni = uri.q({u"peer"_s, u"sni"_s});
  tls.alpn = splitList(uri.q({u"alpn"_s}));
  tls.insecure = truthy(uri.q({u"insecure"_s, u"allowInsecure"_s}).value_or(QString()));
  p.tls = tls;

  if (const auto auth = uri.q({u"auth"_s}))
    p.opts.insert(u"authStr"_s, *auth);
  else if (!uri.userInfo.isEmpty())
    p.opts.insert(u"authStr"_s, safeDecode(uri.userInfo));
  if (const auto obfs = uri.q({u"obfsParam"_s}))
    p.opts.insert(u"obfs"_s, *obfs);
  p.opts.insert(u"upMbps"_s, parseBoundedInt(uri.q({u"upmbps"_s}), 1, kMaxMbps).value_or(20));
  p.opts.insert(u"downMbps"_s, parseBoundedInt(uri.q({u"downmbps"_s}), 1, kMaxMbps).value_or(100));

  // Checked last, after everything else has been read.
  if (const auto mode = uri.q({u"protocol"_s}); mode && *mode != u"udp")
    throw FormatError(u"Hysteria: режим «"_s + *mode + u"» не поддерживается (только udp)"_s);
  return p;
}

}  // namespace davad::links
