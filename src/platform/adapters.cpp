#include "platform/adapters.h"

#include "platform/os/net.h"
#include "platform/os/shared/adapterchoice.h"

namespace davad::platform {

QString physicalInterface() {
  const std::vector<os::Adapter> table = os::adapters();
  if (table.empty())
    return {};
  return QString::fromStdWString(os::choosePhysicalInterface(table, os::bestInterfaceIndex()));
}

QString bypassInterface() {
  const std::optional<std::uint32_t> best = os::bestInterfaceIndex();
  if (!best)
    return {};
  return QString::fromStdWString(os::chooseBypassInterface(os::adapters(), best));
}

}  // namespace davad::platform
