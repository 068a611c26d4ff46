#include "ui/shell/appearance.h"

#include <QApplication>
#include <QPalette>

#include "ui/theme/colors.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/focusoutline.h"

namespace davad::ui {

void applyAppearance(QApplication& app) {
  const bool black = uiState()->value(uikey::theme, uikey::themeDefault).toString() == uikey::themeBlack;
  const bool glass = uiState()->value(uikey::liquid, uikey::liquidDefault).toBool();
  theme::apply(black ? theme::Style::Black : theme::Style::Green, glass);

  QPalette palette;
  const auto set = [&palette](std::initializer_list<QPalette::ColorRole> roles, const QColor& colour) {
    for (const QPalette::ColorRole role : roles)
      palette.setBrush(QPalette::All, role, colour);
  };
  set({QPalette::Window}, theme::bg);
  set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}, theme::text);
  set({QPalette::Base}, theme::surface);
  set({QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase}, theme::raised);
  set({QPalette::PlaceholderText}, theme::faint);
  set({QPalette::Highlight, QPalette::Link}, theme::green);
  set({QPalette::HighlightedText}, theme::greenInk);
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    palette.setBrush(QPalette::Disabled, role, theme::faint);
  QApplication::setPalette(palette);
  app.setStyleSheet(theme::styleSheet());
  installFocusOutline(app);
}

}  // namespace davad::ui
