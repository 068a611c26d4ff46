#include "update/manifest.h"

#include "import/netpolicy.h"
#include "model/dart_text.h"
#include "model/dart_number.h"
#include "model/dart_json.h"
#include "model/textcut.h"
#include "model/util_addresses.h"
#include "model/util_base64.h"
#include "model/util_durations.h"
#include "model/util_ids.h"
#include "model/util_keys.h"
#include "model/util_lists.h"
#include "model/util_numbers.h"
#include "model/util_plugins.h"
#include "model/util_text.h"
#include "platform/platformid.h"
#include "update/manifest_p.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

constexpr qsizetype kVersionMaxChars = 32;
constexpr qsizetype kNotesMaxChars = 2000;
constexpr qsizetype kShownMaxChars = 200;

ParsedLatest failure(ParsedLatest::Kind kind, const QString& error) {
  ParsedLatest result;
  result.kind = kind;
  result.error = error;
  return result;
}

// The version is cleaned before it is checked, so the text compared later is
// the text that passed; an over-long one is refused rather than cut.
std::optional<QString> readVersion(const QJsonValue& value) {
  if (!value.isString())
    return std::nullopt;
  const QString version = sanitizeName(value.toString());
  if (version.size() > kVersionMaxChars || !parseVersion(version))
    return std::nullopt;
  return version;
}

}  // namespace

ParsedLatest parseLatest(const QByteArray& bytes, const QString& platformId, bool /*debianLike*/) {
  if (bytes.size() > kManifestMaxBytes)
    return failure(ParsedLatest::BadFile, u"файл больше %1 КБ"_s.arg(kManifestMaxBytes / 1024));
  if (jsonNestingDepth(QString::fromUtf8(bytes)) > kManifestMaxDepth)
    return failure(ParsedLatest::BadFile, u"вложенность JSON больше %1"_s.arg(kManifestMaxDepth));

  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return failure(ParsedLatest::BadFile, u"не JSON: "_s + parseError.errorString());
  if (!document.isObject())
    return failure(ParsedLatest::BadFile, u"в файле не JSON-объект"_s);
  const QJsonObject root = document.object();

  const QJsonValue sectionValue = root.value(platformId);
  if (!sectionValue.isObject())
    return failure(ParsedLatest::NoSection, u"нет раздела «%1»"_s.arg(platformId));
  const QJsonObject section = sectionValue.toObject();

  ParsedLatest result;
  Release& release = result.release;

  const std::optional<QString> version = readVersion(section.value(u"version"_s));
  if (!version)
    return failure(ParsedLatest::BadSection,
                   u"неверный номер версии: %1"_s.arg(shown(section.value(u"version"_s))));
  release.version = *version;

  const QString urlKey = u"url"_s;
  if (section.contains(urlKey)) {
    const QJsonValue url = section.value(urlKey);
    if (!url.isString() || !isTrustedDownloadUrl(url.toString()))
      return failure(ParsedLatest::BadSection,
                     u"ссылка %1 не https или не с сайта сервиса: %2"_s.arg(urlKey, shown(url)));
    release.url = url.toString();
  }
  if (release.url.isEmpty())
    return failure(ParsedLatest::BadSection, u"нет ссылки на загрузку"_s);

  const QString shaKey = u"sha256"_s;
  const QJsonValue sha = section.value(shaKey);
  if (!sha.isString() || !isSha256Hex(sha.toString()))
    return failure(ParsedLatest::BadSection, u"нет SHA-256 файла (%1): %2"_s.arg(shaKey, shown(sha)));
  release.sha256 = sha.toString().toLower();

  const QJsonValue notes = section.value(u"notes"_s);
  if (notes.isString())
    release.notes = sanitizeNotes(notes.toString());
  release.critical = section.value(u"critical"_s).toBool(false);

  const QJsonValue channel = root.value(u"channel"_s);
  if (channel.isString() && isTelegramChannelUrl(channel.toString()))
    release.channel = channel.toString();
  else if (root.contains(u"channel"_s))
    result.error = u"адрес канала не принят: %1"_s.arg(shown(channel));

  result.kind = ParsedLatest::Ok;
  return result;
}

QString currentPlatform() {
  return platform::platformId() == u"linux"_s ? u"linux"_s : u"windows"_s;
}

QString platformTitle(const QString& platformId) {
  return platformId == u"linux"_s ? u"Linux"_s : u"Windows"_s;
}

QString sanitizeNotes(const QString& text) {
  const QString notes = sanitizeName(text, true);
  if (notes.size() <= kNotesMaxChars)
    return notes;
  return dart::trim(cutText(notes, kNotesMaxChars));
}

QString shown(const QJsonValue& value) {
  if (value.isUndefined())
    return {};
  if (value.isString())
    return cutText(sanitizeName(value.toString()), kShownMaxChars);
  // The value's own compact JSON: {"v":X} without its first five characters and its last.
  const QString wrapped =
      QString::fromUtf8(QJsonDocument(QJsonObject{{u"v"_s, value}}).toJson(QJsonDocument::Compact));
  return cutText(wrapped.mid(5, wrapped.size() - 6), kShownMaxChars);
}

}  // namespace davad::update
