// The quick actions of the buttons and keys that saving and loading own.
#include "presentation/window_parts.h"

#include "screens/save_load.h"
#include "screens/system_menu.h"

namespace qarn {

void quickAction(Engine& e, QuickAction action) {
    switch (action) {
    case QuickAction::QuickSave:
        // "快速保存成功" only for a save that was written.
        if (!QuickSave(e)) OpenConfirm(e, ConfirmCode::QuickSaveDone);
        return;
    case QuickAction::QuickLoad: QuickLoad(e); return;
    case QuickAction::Save: OpenSaveScreen(e, 1, false); return;
    case QuickAction::Load: OpenSaveScreen(e, 0, false); return;
    default: QARN_NOT_BUILT(e, "quickAction"); return;
    }
}

} // namespace qarn
