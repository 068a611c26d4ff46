#include "ui/pages/announcebanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "model/textcut.h"
#include "ui/pages/pageparts_p.h"
#include "ui/theme/colors.h"
#include "ui/widgets/iconlabel.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

constexpr int kBannerMaxChars = 400;

}  // namespace

AnnounceBanner::AnnounceBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(u"banner"_s);
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 6, 10);
  row->setSpacing(8);
  row->addWidget(new IconLabel(u"info"_s, 18, theme::warn, this), 0, Qt::AlignTop);
  m_text = makeFitLabel(QString(), FitLabel::Fit::Wrap, 12, 400, QColor(0xFF, 0xE2, 0xA6), this);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(m_text, 1);
  QToolButton* close = iconButton(u"close"_s, u"Скрыть объявление"_s, this);
  close->setFixedSize(28, 28);
  close->setIconSize(QSize(14, 14));
  row->addWidget(close, 0, Qt::AlignTop);
  connect(close, &QToolButton::clicked, this, &AnnounceBanner::closeRequested);
}

void AnnounceBanner::setText(const QString& text) {
  m_text->setFullText(cutText(text, kBannerMaxChars));
}

QString AnnounceBanner::text() const {
  return m_text->fullText();
}

}  // namespace davad::ui
