#pragma once

#include <QLabel>
#include <QString>

class QFont;

namespace davad::ui {

// The text broken into lines of at most `width` pixels in `font`: at word
// boundaries, and inside a word only where the word alone is wider than a
// line. For a text shown where no FitLabel can be put, as in a message box.
QString wrappedText(const QString& text, const QFont& font, int width);

// A plain-text label for a text the user or a server chose (a name, a path,
// a title, an announcement): it never asks for more width than its row
// gives it. One line elided at the end or in the middle, or wrapped at word
// boundaries and, for a word longer than the line, anywhere. Set the text
// with setFullText; text() is what is shown at the current width.
class FitLabel : public QLabel {
  Q_OBJECT

 public:
  enum class Fit { Elide, ElideMiddle, Wrap };

  explicit FitLabel(Fit fit, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return m_full; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The full text as it is shown in `room` pixels of text width.
  QString shownText(int room) const;
  int horizontalExtra() const;
  int verticalExtra() const;
  void refit();

  Fit m_fit;
  QString m_full;
};

}  // namespace davad::ui
