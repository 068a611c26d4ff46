#pragma once

#include <QWidget>

namespace davad::ui {

class FitLabel;

// The provider's announcement near the top of the home page, until the user
// closes it.
class AnnounceBanner : public QWidget {
  Q_OBJECT

 public:
  explicit AnnounceBanner(QWidget* parent = nullptr);

  // Shows the start of the announcement.
  void setText(const QString& text);
  QString text() const;

 Q_SIGNALS:
  void closeRequested();

 private:
  FitLabel* m_text;
};

}  // namespace davad::ui
