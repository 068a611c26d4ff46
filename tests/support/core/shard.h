#pragma once

#include <QList>

namespace davad::test {

// A heavy test may run as several CTest entries that share its rows out:
// with DAVAD_TEST_SHARD="k/n" (1 <= k <= n) a table keeps its k-th row and
// every n-th after it, so the entries together run each row once. Without
// the variable (a test run by hand) every row is kept.
bool rowInShard(qsizetype index);

template <typename Row>
QList<Row> shardOf(const QList<Row>& rows) {
  QList<Row> kept;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rowInShard(i))
      kept.append(rows.at(i));
  }
  return kept;
}

}  // namespace davad::test
