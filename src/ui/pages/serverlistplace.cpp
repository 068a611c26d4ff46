#include "ui/pages/serverlistplace.h"

#include <QListView>
#include <optional>

#include "ui/pages/serverlistmodel.h"
#include "ui/pages/serverlistrows.h"

namespace davad::ui {

namespace {

class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QListView* list, ServerListModel* model) : QObject(list), m_list(list), m_model(model) {
    // Connected after the view and its selection model: they drop the current row on the
    // reset before this puts it back.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &PlaceKeeper::remember);
    connect(model, &QAbstractItemModel::modelReset, this, &PlaceKeeper::restore);
  }

 private:
  struct Place {
    QList<ServerListRow> rows;
    int row = -1;
    bool inSight = false;
  };

  void remember() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
      // A list emptied by a search keeps the place it had, for when its rows come back.
      if (m_model->rowCount() > 0)
        m_place.reset();
      return;
    }
    m_place = Place{m_model->rows(), current.row(),
                    m_list->viewport()->rect().intersects(m_list->visualRect(current))};
  }

  void restore() {
    if (!m_place)
      return;
    const int row = keptRow(m_place->rows, m_place->row, m_model->rows());
    if (row < 0)
      return;
    const bool wasInSight = m_place->inSight;
    m_place.reset();
    const QModelIndex index = m_model->index(row);
    // The view would scroll to its new current row at once; whether it may is decided below.
    const bool autoScroll = m_list->hasAutoScroll();
    m_list->setAutoScroll(false);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_list->setAutoScroll(autoScroll);
    if ((m_list->hasFocus() || wasInSight) && !m_list->viewport()->underMouse())
      m_list->scrollTo(index);
  }

  QListView* m_list;
  ServerListModel* m_model;
  std::optional<Place> m_place;
};

}  // namespace

void keepPlaceAcrossRebuilds(QListView* list, ServerListModel* model) {
  new PlaceKeeper(list, model);
}

}  // namespace davad::ui
