/*
 * Scales sizes by 96 / dpi; the 64-bit product cannot overflow before the division.
 */
#include "screens/dpi_scale.h"

#include "engine.h"

namespace qarn {

int ScaleForDpi(int size, int dpi) { return dpi > 0 ? static_cast<int>(int64_t(size) * 96 / dpi) : size; }

int ScaleForDpi(const Engine& e, int size) { return ScaleForDpi(size, e.dpi.logicalDpi); }

} // namespace qarn
