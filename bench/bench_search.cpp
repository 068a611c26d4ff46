// One search keystroke over the server list. In the whole window: the client
// over a store of 10,000 servers with its servers page shown, a letter typed
// into the search field and every event it causes drained (the filter, the
// list's layout, the repaint), against the same keystroke in a bare window of
// a line edit and a list view over the same names behind Qt's own filter
// model; the servers are the mix of kinds users store, and VLESS servers alone
// the second row. And the row lists alone at 10,000, 20,000 and 50,000
// servers with names of 256 characters, whose growth exponent should stay
// near 1.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "app/appcontroller.h"
#include "clientfolder_p.h"
#include "paired_p.h"
#include "storefill_p.h"
#include "ui/pages/serverlistrows.h"
#include "ui/shell/mainwindow.h"
#include "widgetapp_p.h"

using namespace davad;

namespace {

QApplication& application() {
  return bench::widgetApplication("bench_search");
}

void drain() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Types "2" or takes the last letter back, in turn, and waits for the window.
void keystroke(QLineEdit* field, bool& longer) {
  longer = !longer;
  const int key = longer ? Qt::Key_2 : Qt::Key_Backspace;
  const QString text = longer ? QStringLiteral("2") : QString();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(field, &press);
  QCoreApplication::sendEvent(field, &release);
  drain();
}

constexpr QSize kWindowSize(900, 800);

enum class Store { Mixed, VlessOnly };

StoreDocument storeOf(int servers, Store store) {
  return store == Store::Mixed ? bench::mixedStoreOf(servers) : bench::storeOf(servers);
}

// A search that keeps a ninth of the servers, which the typed "2" cuts to a tenth of that.
QString searchFor(Store store) {
  return store == Store::Mixed ? QStringLiteral("#1") : QStringLiteral("germany 1");
}

struct ClientWindow : bench::ClientFolder {
  ClientWindow(const StoreDocument& store, const QString& search) {
    application();
    writeStore(store);
    controller = makeController();
    window = std::make_unique<ui::MainWindow>(controller.get(), false);
    window->resize(kWindowSize);
    window->show();
    // The offer of the service, scheduled by the first show, would open a
    // dialog and wait for an answer.
    if (auto* offer = window->findChild<QTimer*>(QStringLiteral("serviceOffer")))
      offer->stop();
    window->setPage(ui::MainWindow::Servers);
    field = window->findChild<QLineEdit*>(QStringLiteral("search"));
    if (field)
      field->setText(search);
    drain();
  }
  std::unique_ptr<AppController> controller;
  std::unique_ptr<ui::MainWindow> window;
  QLineEdit* field = nullptr;
};

struct BareWindow {
  BareWindow(const StoreDocument& store, const QString& search) {
    application();
    QStringList names;
    for (const Profile& profile : store.profiles)
      names.append(profile.name);
    model.setStringList(names);
    filter.setSourceModel(&model);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto* layout = new QVBoxLayout(&window);
    field = new QLineEdit(&window);
    auto* list = new QListView(&window);
    list->setUniformItemSizes(true);
    list->setModel(&filter);
    layout->addWidget(field);
    layout->addWidget(list);
    QObject::connect(field, &QLineEdit::textChanged, &filter, &QSortFilterProxyModel::setFilterFixedString);
    window.resize(kWindowSize);
    window.show();
    field->setText(search);
    drain();
  }
  QStringListModel model;
  QSortFilterProxyModel filter;
  QWidget window;
  QLineEdit* field = nullptr;
};

// "product_p90_us" against the 16 ms of a frame is the goal.
void BM_WindowKeystroke(benchmark::State& state) {
  const int servers = int(state.range(0));
  const auto store = Store(state.range(1));
  state.SetLabel(store == Store::Mixed ? "mixed kinds" : "VLESS only");
  const StoreDocument document = storeOf(servers, store);
  ClientWindow client(document, searchFor(store));
  BareWindow bare(document, searchFor(store));
  if (!client.field) {
    state.SkipWithError("the servers page has no search field");
    return;
  }
  bool clientLonger = false;
  bool bareLonger = false;
  bench::runPaired(
      state, [&] { keystroke(client.field, clientLonger); }, [&] { keystroke(bare.field, bareLonger); });
  state.counters["servers"] = servers;
  state.counters["goal_p90_us"] = 16000;
}
BENCHMARK(BM_WindowKeystroke)
    ->Args({10000, int(Store::Mixed)})
    ->Args({10000, int(Store::VlessOnly)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The row lists alone, paired across sizes: "exponent" near 1 is linear.
void BM_RowsKeystrokeGrowth(benchmark::State& state) {
  const QList<Subscription> subscriptions = bench::storeOf(0).subscriptions;
  const QList<Profile> small = bench::storeOf(int(state.range(0)), 256).profiles;
  const QList<Profile> large = bench::storeOf(int(state.range(1)), 256).profiles;
  const QHash<QString, int> latency;
  const QString filter = ui::serverFilterText(QStringLiteral("germany 12"));
  bench::runGrowth(state, double(state.range(0)), double(state.range(1)), [&](double size) {
    const QList<Profile>& profiles = size == double(state.range(0)) ? small : large;
    benchmark::DoNotOptimize(ui::serverListRows(profiles, subscriptions, latency, filter, false));
  });
  state.counters["name_chars"] = 256;
  state.counters["goal_exponent"] = 1.1;
}
BENCHMARK(BM_RowsKeystrokeGrowth)
    ->Args({10000, 20000})
    ->Args({10000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
