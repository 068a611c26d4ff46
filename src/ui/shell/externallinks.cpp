#include "ui/shell/externallinks.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "import/classify.h"
#include "import/netpolicy.h"
#include "model/textcut.h"
#include "platform/regularfile.h"
#include "platform/shellsupport.h"

namespace davad::ui {

namespace {

bool isDeepLink(const QString& text) {
  return text.startsWith(QLatin1String("vodevuvo://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("davad://"), Qt::CaseInsensitive);
}

// Only a regular file on this machine: opening a named pipe or a device, or
// reading from a share, can hold the window until someone else acts.
bool isReadableHere(const QString& path) {
  // Links in the path are judged by their targets before anything is opened.
  if (platform::isNetworkPath(path))
    return false;
  return QFileInfo(path).isFile();
}

// The whole file as text; empty when it is not read here, is larger than the
// drop limit or is unreadable.
QString smallFileText(const QString& path) {
  if (!isReadableHere(path))
    return {};
  const std::optional<QByteArray> bytes = platform::readRegularFile(path, kDropLimit);
  return bytes ? QString::fromUtf8(*bytes) + u'\n' : QString();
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
