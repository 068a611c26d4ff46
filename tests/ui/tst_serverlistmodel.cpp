#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "app/appcontroller.h"
#include "controllerworld.h"
#include "teststore.h"
#include "ui/pages/serverlistmodel.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;

namespace {

// One full subscription, an empty one, and own servers.
StoreDocument groups(int serversPerGroup) {
  StoreDocument document;
  document.subscriptions = {test::subscription(QStringLiteral("subA"), QStringLiteral("Альфа")),
                            test::subscription(QStringLiteral("subE"), QStringLiteral("Пустая"))};
  for (int i = 0; i < serversPerGroup; ++i) {
    document.profiles.append(test::server(QStringLiteral("a%1").arg(i), QStringLiteral("Frankfurt %1").arg(i),
                                          QStringLiteral("subA")));
    document.profiles.append(test::server(QStringLiteral("m%1").arg(i), QStringLiteral("Дом %1").arg(i)));
  }
  document.profiles.append(
      test::server(QStringLiteral("gone"), QStringLiteral("Old"), QStringLiteral("subRemoved")));
  return document;
}

}  // namespace

class ServerListModelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void emptyControllerHasNoRows() {
    test::ControllerWorld world;
    ServerListModel model(&world.controller());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model.rowCount(), 0);
    model.rebuild();
    Q_EMIT world.controller().connectionChanged();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 0);
  }

  void itemData() {
    test::ControllerWorld world;
    test::writeStore(world, groups(1));
    ServerListModel model(&world.controller());
    // Альфа, a0, Пустая (alone), own header, m0; the removed subscription's server is not listed.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.rowCount(model.index(0)), 0);
    const auto cell = [&](int row, int role) { return model.data(model.index(row), role); };
    QCOMPARE(cell(0, Qt::DisplayRole).toString(), QStringLiteral("Альфа"));
    QCOMPARE(cell(0, ServerListModel::HeaderRole).toBool(), true);
    QCOMPARE(cell(0, ServerListModel::IdRole).toString(), QStringLiteral("subA"));
    QCOMPARE(cell(1, Qt::AccessibleTextRole).toString(), QStringLiteral("Frankfurt 0"));
    QCOMPARE(cell(1, ServerListModel::HeaderRole).toBool(), false);
    QCOMPARE(cell(1, ServerListModel::IdRole).toString(), QStringLiteral("a0"));
    QCOMPARE(cell(2, Qt::DisplayRole).toString(), QStringLiteral("Пустая"));
    QCOMPARE(cell(3, Qt::DisplayRole).toString(), QStringLiteral("Свои серверы"));
    QCOMPARE(cell(3, ServerListModel::IdRole).toString(), Profile::manualGroup);
    QCOMPARE(cell(4, Qt::DisplayRole).toString(), QStringLiteral("Дом 0"));
    QCOMPARE(model.rowOf(QStringLiteral("m0")), 4);
    QCOMPARE(model.rowOf(QStringLiteral("gone")), -1);
    QVERIFY(!cell(1, Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(5), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(QModelIndex(), ServerListModel::IdRole).isValid());
  }

  void filterResetsOnlyOnChange() {
    test::ControllerWorld world;
    test::writeStore(world, groups(2));
    ServerListModel model(&world.controller());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setFilter(QStringLiteral("  FRANKFURT 1 "));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowOf(QStringLiteral("a1")), 1);
    QCOMPARE(model.rowOf(QStringLiteral("a0")), -1);
    model.setFilter(QStringLiteral("frankfurt 1"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);

    // A latency result for a server filtered out repaints nothing; one for a listed server its row.
    Q_EMIT world.controller().latencyChanged(QStringLiteral("m0"));
    QCOMPARE(changes.count(), 0);
    Q_EMIT world.controller().latencyChanged(QStringLiteral("a1"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changes.at(0).at(1).value<QModelIndex>().row(), 1);

    model.setFilter(QStringLiteral("nothing like it"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 2);
  }

  // A header carries all its group's servers, whatever the search text, and
  // follows a removal that leaves the listed rows as they were.
  void headerCountsTheWholeGroup() {
    test::ControllerWorld world;
    test::writeStore(world, groups(3));
    ServerListModel model(&world.controller());
    model.setFilter(QStringLiteral("frankfurt 1"));
    const auto count = [&](int row) { return model.data(model.index(row), ServerListModel::GroupSizeRole); };
    QCOMPARE(model.data(model.index(0), ServerListModel::IdRole).toString(), QStringLiteral("subA"));
    QCOMPARE(count(0).toInt(), 3);
    QVERIFY(!count(1).isValid());
    world.controller().removeProfile(QStringLiteral("a2"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(count(0).toInt(), 2);
    model.setFilter(QString());
    QCOMPARE(model.data(model.index(3), ServerListModel::IdRole).toString(), QStringLiteral("subE"));
    QCOMPARE(count(3).toInt(), 0);
    QCOMPARE(count(model.rowOf(QStringLiteral("m0")) - 1).toInt(), 3);
  }

  // Same rows (a selection change, a connection change, an unchanged sort):
  // one repaint of all rows and no reset, so a view keeps its place.
  void sameRowsKeepTheView() {
    test::ControllerWorld world;
    test::writeStore(world, groups(60));
    ServerListModel model(&world.controller());
    QListView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(model.index(40));
    view.verticalScrollBar()->setValue(30);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    Q_EMIT world.controller().profilesChanged();
    Q_EMIT world.controller().connectionChanged();
    model.setSortByLatency(true);  // nothing measured: the order stays
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 3);
    for (const QList<QVariant>& change : std::as_const(changes)) {
      QCOMPARE(change.at(0).value<QModelIndex>().row(), 0);
      QCOMPARE(change.at(1).value<QModelIndex>().row(), model.rowCount() - 1);
    }
    QCOMPARE(view.verticalScrollBar()->value(), 30);
    QCOMPARE(view.currentIndex().row(), 40);
  }
};

DAVAD_UI_TEST_MAIN(ServerListModelTest)
#include "tst_serverlistmodel.moc"
