#include "ui/shell/externallinks.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "import/classify.h"
#include "import/netpolicy.h"
#include "model/textcut.h"

namespace davad::ui {

namespace {

bool isDeepLink(const QString& text) {
  return text.startsWith(QLatin1String("vodevuvo://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("davad://"), Qt::CaseInsensitive);
}

// The whole file as text; empty when it is larger than the drop limit or unreadable.
QString smallFileText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kDropLimit)
    return {};
  // The size is read again: the file may grow while we read it.
  const QByteArray bytes = file.read(kDropLimit + 1);
  if (bytes.size() > kDropLimit)
    return {};
  return QString::fromUtf8(bytes) + u'\n';
}

}  // namespace

LinkPlan planExternalLink(const QString& link) {
  const QString text = cutText(link, kLinkLimit);
  if (!isDeepLink(text))
    return {false, text, {}};
  const ImportParts parts = classifyImport(text);
  const bool trusted =
      parts.items.isEmpty() && !parts.urls.isEmpty() &&
      std::all_of(parts.urls.cbegin(), parts.urls.cend(), netpolicy::isTrustedSubscriptionUrl);
  if (trusted)
    return {true, text, {}};
  const QStringList lines = parts.urls + parts.items;
  return {false, lines.isEmpty() ? text : lines.join(u'\n'), kForeignLinkWarning};
}

QString dropText(const QMimeData& data) {
  QString collected;
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      if (url.isLocalFile())
        collected += smallFileText(url.toLocalFile());
      else
        collected += url.toString() + u'\n';
    }
  }
  if (collected.trimmed().isEmpty() && data.hasText())
    collected = data.text();
  return cutText(collected.trimmed(), kDropLimit);
}

}  // namespace davad::ui
