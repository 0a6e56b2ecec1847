#include "screens/global_data.h"

#include "engine.h"

namespace qarn {

void storeGlobalData(Engine& engine) {
    if (!engine.globalData.loaded) return;
    // Writing the file belongs to the save and load screens' module.
}

} // namespace qarn
