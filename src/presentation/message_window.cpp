#include "presentation/message_window.h"

#include "engine.h"

namespace qarn {

void hurryText(Engine& engine) { QARN_NOT_BUILT(engine, "hurryText"); }

void showAllText(Engine& engine) { engine.message.typing = 0; }

void endMessagePage(Engine& engine) { engine.message.typing = 0; }

} // namespace qarn
