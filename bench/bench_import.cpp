#include "app/inlineimport.h"
#include "import/classify.h"
#include "import/subscription.h"
#include "mixedlinks_p.h"
#include "paired_p.h"

#include <QStringList>
#include <QUrl>

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

// Share links as users paste them: every tenth repeats an earlier one, and
// every seventh is an earlier server under another name (a new id suffix).
QString pastedText(int links) {
  QStringList lines;
  lines.reserve(links);
  for (int i = 0; i < links; ++i) {
    const int server = i % 10 == 9 ? i - 5 : i % 7 == 6 ? i - 3 : i;
    const QString name = i % 7 == 6 ? u"Copy%20%1"_s.arg(i) : u"Germany%20%1"_s.arg(server);
    lines.append(
        server % 2 == 0
            ? u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v%1.example.com:443?security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp#%2"_s
                  .arg(server)
                  .arg(name)
            : u"trojan://p4ssw0rd-%1@t%1.example.com:443?security=tls&sni=t.example.com&type=grpc&serviceName=grpc#%2"_s
                  .arg(server)
                  .arg(name));
  }
  return lines.join(u'\n');
}

// A paste into a list that already holds a subscription's 2,000 servers and
// some of the pasted ones: classification, parsing and both duplicate
// checks. The floor splits the same text into lines and parses each as a URL.
void pasteLinks(benchmark::State& state) {
  const int links = int(state.range(0));
  const QString text = pastedText(links);
  QList<Profile> current =
      parseSubscriptionBody(pastedText(2000).replace(u"example.com"_s, u"example.net"_s), u"sub"_s).profiles;
  current.append(parseSubscriptionBody(pastedText(500), Profile::manualGroup).profiles);
  qsizetype added = 0;
  davad::bench::runPaired(
      state,
      [&] {
        const InlineImport result = importInline(current, classifyImport(text).items);
        added = result.added.size();
      },
      [&] {
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
          benchmark::DoNotOptimize(QUrl(line));
      });
  state.counters["links"] = links;
  state.counters["added"] = double(added);
  state.counters["us_per_link"] = state.counters["product_us"] / links;
}

// A paste of 100,000 new links followed by 20,000 repeated ones, into a list
// holding the first pasted link, against a paste of 10,000 new links: past
// the 10,000th new server links are only judged and counted, not read.
// "ratio" is the huge paste's time over the 10,000-link one's.
void pasteHugeText(benchmark::State& state) {
  const QString tenThousand = QString::fromUtf8(davad::bench::mixedBody(10000));
  const QString huge = QString::fromUtf8(davad::bench::mixedBody(100000)) + u'\n' +
                       QString::fromUtf8(davad::bench::mixedBody(20000));
  const QList<Profile> current =
      parseSubscriptionBody(davad::bench::mixedLink(0), Profile::manualGroup).profiles;
  InlineImport hugeResult;
  InlineImport tenThousandResult;
  davad::bench::runPaired(
      state, [&] { hugeResult = importInline(current, classifyImport(huge).items); },
      [&] { tenThousandResult = importInline(current, classifyImport(tenThousand).items); });
  state.SetLabel("baseline: paste of 10,000 new links");
  state.counters["added"] = double(hugeResult.added.size());
  state.counters["dropped"] = double(hugeResult.dropped);
  state.counters["added_10000"] = double(tenThousandResult.added.size());
}

}  // namespace

BENCHMARK(pasteLinks)->Unit(benchmark::kMillisecond)->Arg(10000);
BENCHMARK(pasteHugeText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
