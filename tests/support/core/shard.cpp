#include "shard.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace davad::test {

bool rowInShard(qsizetype index) {
  const QByteArray shard = qgetenv("DAVAD_TEST_SHARD");
  if (shard.isEmpty())
    return true;
  const QList<QByteArray> parts = shard.split('/');
  bool kOk = false;
  bool nOk = false;
  const qsizetype k = parts.size() == 2 ? parts.at(0).toLongLong(&kOk) : 0;
  const qsizetype n = parts.size() == 2 ? parts.at(1).toLongLong(&nOk) : 0;
  // A malformed share would quietly run no row at all.
  if (!kOk || !nOk || n < 1 || k < 1 || k > n)
    qFatal("DAVAD_TEST_SHARD is \"%s\", not \"k/n\" with 1 <= k <= n", shard.constData());
  return index % n == k - 1;
}

}  // namespace davad::test
