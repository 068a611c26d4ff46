#include "ui/widgets/fitlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

namespace davad::ui {

namespace {

// The widest a label asks to be when the room is not yet known, as QLabel
// asks for a wrapped text: some eighty average characters.
constexpr int kPreferredChars = 80;
constexpr int kTallest = 1 << 20;

}  // namespace

QString wrappedText(const QString& text, const QFont& font, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const qsizetype before = lines.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(width, 1));
      lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() == before)
      lines.append(QString());
  }
  return lines.join(u'\n');
}

FitLabel::FitLabel(Fit fit, QWidget* parent) : QLabel(parent), m_fit(fit) {
  setTextFormat(Qt::PlainText);
  setMinimumWidth(0);
}

void FitLabel::setFullText(const QString& text) {
  if (text == m_full && !text.isEmpty())
    return;
  m_full = text;
  updateGeometry();
  refit();
}

QSize FitLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const int full = metrics.horizontalAdvance(m_full) + 1;
  const int width = std::min(full, metrics.averageCharWidth() * kPreferredChars) + horizontalExtra();
  if (m_fit != Fit::Wrap)
    return {width, metrics.height() + verticalExtra()};
  return {width, heightForWidth(width)};
}

QSize FitLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {horizontalExtra(), (m_fit == Fit::Wrap ? 0 : metrics.height()) + verticalExtra()};
}

bool FitLabel::hasHeightForWidth() const {
  return m_fit == Fit::Wrap;
}

int FitLabel::heightForWidth(int width) const {
  if (m_fit != Fit::Wrap)
    return QLabel::heightForWidth(width);
  const int room = width - horizontalExtra();
  const QString shown = m_full.isEmpty() ? QStringLiteral(" ") : shownText(room);
  // Measured as QLabel measures the lines it draws.
  return fontMetrics().boundingRect(QRect(0, 0, std::max(room, 1), kTallest), Qt::AlignLeft, shown).height() +
         verticalExtra();
}

void FitLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void FitLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A style sheet sets the font after the text was laid out.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    updateGeometry();
    refit();
  }
}

QString FitLabel::shownText(int room) const {
  switch (m_fit) {
    case Fit::Elide:
      return fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(room, 0));
    case Fit::ElideMiddle:
      return fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(room, 0));
    case Fit::Wrap:
      break;
  }
  return wrappedText(m_full, font(), room);
}

int FitLabel::horizontalExtra() const {
  const QMargins margins = contentsMargins();
  return margins.left() + margins.right() + 2 * margin() + std::max(indent(), 0);
}

int FitLabel::verticalExtra() const {
  const QMargins margins = contentsMargins();
  return margins.top() + margins.bottom() + 2 * margin();
}

void FitLabel::refit() {
  const QString shown = shownText(width() - horizontalExtra());
  if (shown != text())
    QLabel::setText(shown);
}

}  // namespace davad::ui
