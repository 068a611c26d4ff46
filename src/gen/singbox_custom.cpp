#include "gen/errors.h"
#include "gen/singbox_blocks_p.h"
#include "import/singboxitem.h"
#include "model/dart_json.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace davad::gen::detail {

namespace {

// The stored item and its detour chain are checked again on every run, so an
// item stored by an older, more lenient import never reaches the core unchecked.
std::pair<QString, QJsonObject> checked(const QJsonObject& item, bool isEndpoint, bool inDetourChain) {
  try {
    return sanitizeSingboxItem(item, isEndpoint, inDetourChain);
  } catch (const SingboxSanitizeError& error) {
    throw UnsupportedProfile(error.message);
  }
}

void retag(QJsonObject& item, const QString& tag, const QHash<QString, QString>& renamed) {
  item.insert(u"tag"_s, tag);
  const QJsonValue detour = item.value(u"detour"_s);
  if (detour.isString() && renamed.contains(detour.toString()))
    item.insert(u"detour"_s, renamed.value(detour.toString()));
}

}  // namespace

SingboxProxy customSingboxProxy(const CustomConfig& custom, const QString& tag) {
  if (custom.core != CoreKind::SingBox)
    throw UnsupportedProfile(u"Этот профиль запускается только на ядре Xray"_s);

  auto [section, item] = checked(custom.json, custom.kind == u"endpoint"_s, false);
  QList<QJsonObject> deps;
  if (custom.deps) {
    for (const QJsonValue& dep : *custom.deps)
      if (dep.isObject())
        deps.append(checked(dep.toObject(), false, true).second);
  }

  // Detours keep naming the tags of the imported configuration; map them to ours.
  QHash<QString, QString> renamed{{dart::toString(custom.json.value(u"tag"_s)), tag}};
  const auto depTag = [&tag](qsizetype index) { return u"%1-dep-%2"_s.arg(tag, QString::number(index + 1)); };
  for (qsizetype i = 0; i < deps.size(); ++i) {
    const QString old = dart::toString(deps[i].value(u"tag"_s));
    if (!renamed.contains(old))
      renamed.insert(old, depTag(i));
  }

  SingboxProxy proxy;
  retag(item, tag, renamed);
  (section == u"endpoint"_s ? proxy.endpoints : proxy.outbounds).append(item);
  for (qsizetype i = 0; i < deps.size(); ++i) {
    retag(deps[i], depTag(i), renamed);
    proxy.outbounds.append(deps[i]);
  }
  return proxy;
}

}  // namespace davad::gen::detail
