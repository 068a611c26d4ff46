#include "ui/widgets/toast.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/glass.h"

namespace davad::ui {

namespace {

constexpr double kBackingInset = 3;

}  // namespace

Toast::Toast(QWidget* parent) : FitLabel(Fit::Wrap, parent), m_hideTimer(new QTimer(this)) {
  setAlignment(Qt::AlignCenter);
  setFont(theme::font(13, 500));
  setContentsMargins(16, 10, 16, 10);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  m_hideTimer->setObjectName(QStringLiteral("toastHide"));
  m_hideTimer->setSingleShot(true);
  connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void Toast::showMessage(const QString& text, bool isError) {
  m_isError = isError;
  setFullText(text);
  setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                    .arg((isError ? theme::danger : theme::text).name()));
  reposition();
  show();
  raise();
  m_hideTimer->start(isError ? 5200 : 3000);
}

void Toast::reposition() {
  const QWidget* host = parentWidget();
  if (!host)
    return;
  const int w = std::min(360, host->width() - 48);
  const int forWidth = heightForWidth(w);
  const int h = forWidth > 0 ? forWidth : sizeHint().height();
  setFixedSize(w, h);
  move((host->width() - w) / 2, host->height() - h - 84);
}

void Toast::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, width() - 1, height() - 1);
    if (theme::liquid()) {
      QPainterPath path;
      path.addRoundedRect(r, 16, 16);
      QColor under = theme::bg;
      under.setAlpha(170);
      p.fillPath(path, under);
      // A solid backing inside the rim, under the glass: rows passing below
      // show only at the edge, never through the text.
      QPainterPath backing;
      backing.addRoundedRect(r.adjusted(kBackingInset, kBackingInset, -kBackingInset, -kBackingInset), 12,
                             12);
      p.fillPath(backing, theme::bg);
      paintGlass(&p, r, 16, 0, m_isError ? theme::danger : QColor(), false);
    } else {
      QColor edge = m_isError ? theme::danger : theme::lineStrong;
      if (m_isError)
        edge.setAlpha(130);
      QColor fill = theme::raised;
      fill.setAlpha(245);
      p.setPen(QPen(edge, 1));
      p.setBrush(fill);
      p.drawRoundedRect(r, 12, 12);
    }
  }
  FitLabel::paintEvent(event);
}

}  // namespace davad::ui
