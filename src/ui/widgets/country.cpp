#include "ui/widgets/country.h"

#include <QPainter>

#include "ui/theme/colors.h"
#include "ui/theme/flags.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"

namespace davad::ui {

namespace {

constexpr char32_t kFirstIndicator = 0x1F1E6;
constexpr char32_t kLastIndicator = 0x1F1FF;

// The code point at `pos`; advances `pos` past it.
char32_t nextCodePoint(const QString& text, qsizetype& pos) {
  const QChar c = text.at(pos++);
  if (c.isHighSurrogate() && pos < text.size() && text.at(pos).isLowSurrogate())
    return QChar::surrogateToUcs4(c, text.at(pos++));
  return c.unicode();
}

bool isIndicator(char32_t cp) {
  return cp >= kFirstIndicator && cp <= kLastIndicator;
}

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

QString countryCode(const QString& name, QString* rest) {
  qsizetype pos = 0;
  while (pos < name.size()) {
    qsizetype next = pos;
    if (!QChar::isSpace(nextCodePoint(name, next)))
      break;
    pos = next;
  }
  QString code;
  if (pos < name.size()) {
    const char32_t first = nextCodePoint(name, pos);
    if (isIndicator(first) && pos < name.size()) {
      const char32_t second = nextCodePoint(name, pos);
      if (isIndicator(second))
        code = QString(QChar(static_cast<char16_t>(u'A' + (first - kFirstIndicator)))) +
               QChar(static_cast<char16_t>(u'A' + (second - kFirstIndicator)));
    }
  }
  if (rest)
    *rest = code.isEmpty() ? name : name.mid(pos).trimmed();
  return code;
}

void paintCountry(QPainter* p, const QRectF& rect, const QString& name, bool selected, double dpr) {
  const QString code = countryCode(name);
  const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QPixmap picture = code.isEmpty() ? QPixmap()
                                         : theme::flag(code, static_cast<int>(rect.width()),
                                                       static_cast<int>(rect.height()), dpr);
  if (!picture.isNull()) {
    p->drawPixmap(rect.topLeft(), picture);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(selected ? withAlpha(theme::green, 170) : theme::lineStrong, 1));
    p->drawRoundedRect(inner, 5, 5);
  } else {
    p->setBrush(theme::bg);
    p->setPen(QPen(selected ? withAlpha(theme::green, 110) : theme::lineStrong, 1));
    p->drawRoundedRect(inner, 6, 6);
    const QColor ink = selected ? theme::green : theme::muted;
    if (!code.isEmpty()) {
      p->setPen(ink);
      p->setFont(theme::font(10, 700));
      p->drawText(rect, Qt::AlignCenter, code);
    } else {
      p->drawPixmap(rect.center() - QPointF(8, 8), theme::icon(QStringLiteral("globe"), 16, ink, dpr));
    }
  }
  p->restore();
}

}  // namespace davad::ui
