// The registry of the executable's resource tables, filled during static
// initialisation by the tables in resources/ (see prism/resources.h).
#include "prism/resources.h"

#include <map>
#include <utility>

namespace prism::res {
namespace {

// A function-local map, so registrations from any translation unit's static
// initialisers find it constructed.
std::map<std::pair<WORD, WORD>, const void*>& Registry() {
  static std::map<std::pair<WORD, WORD>, const void*> registry;
  return registry;
}

}  // namespace

void RegisterResource(Kind kind, WORD id, const void* data) {
  if (data)
    Registry()[{static_cast<WORD>(kind), id}] = data;
  else
    Registry().erase({static_cast<WORD>(kind), id});
}

const void* FindResource(Kind kind, WORD id) {
  auto it = Registry().find({static_cast<WORD>(kind), id});
  return it == Registry().end() ? nullptr : it->second;
}

bool ResourceIdFromName(LPCSTR name, WORD* id) {
  if (!name || !IS_INTRESOURCE(name)) return false;
  *id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  return *id != 0;
}

}  // namespace prism::res
