#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace davad::ui {

// Running programs to add to the per-application list, each with a check
// box; programs already listed are not offered.
class AppPickerDialog : public QDialog {
  Q_OBJECT

 public:
  AppPickerDialog(const QStringList& apps, QWidget* parent);

  // Name and path of each checked row in list order, hidden rows included.
  QList<QPair<QString, QString>> checked() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void elideRows();
  void filter(const QString& text);

  QListWidget* m_list = nullptr;
  // A row's check state when the pointer went down on it, to tell the
  // toolkit's own toggle (on the indicator) from a click on the text.
  Qt::CheckState m_pressedState = Qt::Unchecked;
};

}  // namespace davad::ui
