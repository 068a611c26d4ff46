#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace davad::ui {

// Running programs to add to the per-application list, each with a check
// box; programs already listed are not offered.
class AppPickerDialog : public QDialog {
  Q_OBJECT

 public:
  AppPickerDialog(const QStringList& apps, QWidget* parent);
  ~AppPickerDialog() override;

  // Name and path of each checked row in list order, hidden rows included.
  QList<QPair<QString, QString>> checked() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void elideRows();
  void filter(const QString& text);

  QListWidget* m_list = nullptr;
  // Every row in list order. The search takes the rows it hides out of the
  // list, so that no key can reach them; they keep their ticks meanwhile.
  std::vector<QListWidgetItem*> m_rows;
  // A row's check state when the pointer went down on it, to tell the
  // toolkit's own toggle (on the indicator) from a click on the text.
  Qt::CheckState m_pressedState = Qt::Unchecked;
};

}  // namespace davad::ui
