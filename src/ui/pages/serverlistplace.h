#pragma once

class QListView;

namespace davad::ui {

class ServerListModel;

// Keeps the user's place in `list` across every rebuild of `model` (a
// re-sort, a search, a refresh, a server added or removed): the current row
// stays on the same server or header while it is listed, else goes to the
// nearest row still listed (keptRow). The list scrolls it into sight when
// the list has the focus or the row was in sight before, but never under a
// pointer resting on the list.
void keepPlaceAcrossRebuilds(QListView* list, ServerListModel* model);

}  // namespace davad::ui
