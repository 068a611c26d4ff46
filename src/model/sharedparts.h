#pragma once

#include <QList>
#include <algorithm>
#include <array>

#include "model/models.h"

namespace davad {

namespace detail {

// The last distinct values seen, most recent first. A few suffice: a
// provider's servers come in runs and repeat a few combinations, and a
// longer search would cost more than it finds in lists of distinct values.
template <typename T>
class RecentValues {
 public:
  void share(Boxed<T>& box) {
    if (!box)
      return;
    for (qsizetype i = 0; i < m_count; ++i) {
      if (m_values[i] == box) {
        box = m_values[i];
        std::rotate(m_values.begin(), m_values.begin() + i, m_values.begin() + i + 1);
        return;
      }
    }
    if (m_count < qsizetype(m_values.size()))
      ++m_count;
    std::rotate(m_values.begin(), m_values.begin() + m_count - 1, m_values.begin() + m_count);
    m_values[0] = box;
  }

 private:
  std::array<Boxed<T>, 8> m_values;
  qsizetype m_count = 0;
};

}  // namespace detail

// Lets profiles with equal TLS or transport settings share one copy of them.
// The servers of one provider mostly carry the same ones, so a large list
// keeps a handful instead of one each; a later change to one profile still
// takes a copy of its own. Values are unchanged.
class PartSharer {
 public:
  // Best called on each profile as it is made: the copy it drops is then
  // reused at once instead of leaving a hole among the kept records.
  void share(Profile& profile) {
    m_tls.share(profile.tls);
    m_transport.share(profile.transport);
  }

 private:
  detail::RecentValues<TlsOptions> m_tls;
  detail::RecentValues<TransportOptions> m_transport;
};

void shareEqualParts(QList<Profile>& profiles);

}  // namespace davad
