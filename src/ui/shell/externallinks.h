#pragma once

#include <QString>

class QMimeData;

// What the main window makes of material from outside: links from the command
// line, a second start or the system's URL handler, and dropped data.
namespace davad::ui {

constexpr qsizetype kLinkLimit = 65536;
constexpr qsizetype kDropLimit = 1048576;

inline const QString kForeignLinkWarning =
    QStringLiteral("Ссылка ведёт не на сайт Davad VPN. Добавляйте подписку, только если знаете, откуда она.");

struct LinkPlan {
  // The (cut) link goes straight to the import: a deep link that carries only
  // subscription URLs of the product's own site.
  bool importAtOnce = false;
  // Otherwise the add dialog opens with this text and warning (empty: none).
  QString text;
  QString warning;
};

LinkPlan planExternalLink(const QString& link);

// The text of a drop: URLs that are not files, the contents of readable
// regular files of at most 1 MiB on this machine (never a share), else the
// plain text; trimmed and cut to 1 MiB characters.
QString dropText(const QMimeData& data);

}  // namespace davad::ui
