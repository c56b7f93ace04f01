#pragma once
// Items added straight to the document, with the next id and no entity, as a creation job adds
// them once it has one.

#include <cstdint>

#include "document/map_document.h"

namespace qor::testing {

inline std::uint32_t addFreshItem() {
  MapItem item;
  item.id = takeNextId();
  item.model = "prop_test";
  addItem(item);
  return item.id;
}

}  // namespace qor::testing
