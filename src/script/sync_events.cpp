// Timed events during a voice (SYNC): the queue, sorted by time, and the
// frame hook that runs the events that are due.
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "script/command_handlers.h"
#include "engine.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Group positions of the sprite group and the manga-symbol slots.
constexpr int kGroupPositions = 5;

void runEvent(Engine& e, const SyncEvent& ev) {
    switch (ev.kind) {
    case SyncSprite:
        if (ev.first < 0 || ev.first >= kGroupPositions) {
            reportRuntime(e, "SYNC: 位置の番号が範囲外");
            return;
        }
        setGroupSpriteName(e, ev.first, ev.text);
        showSpriteGroupAgain(e, ev.second != 0 ? ev.second : 1);
        break;
    case SyncBackground: showBackground(e, ev.text, ev.first, false); break;
    case SyncSound: playMulti(e, ev.text); break;
    case SyncSymbol:
        if (ev.first < 0 || ev.first >= kGroupPositions) {
            reportRuntime(e, "SYNC: 位置の番号が範囲外");
            return;
        }
        runSymbolCommand(e, ev.text, ev.first);
        break;
    case SyncFace: showFace(e, ev.text, 1); break;
    default: break;
    }
}

} // namespace

StepEnd runSYNC(StepContext& c) {
    SyncEvent ev;
    ev.time = c.u16();
    ev.kind = c.u8();
    switch (ev.kind) {
    case SyncSprite:
        ev.text = c.text();
        ev.first = c.s16();
        ev.second = c.s16();
        break;
    case SyncBackground:
    case SyncSymbol:
        ev.text = c.text();
        ev.first = c.s16();
        break;
    case SyncSound:
    case SyncFace: ev.text = c.text(); break;
    default: break;
    }
    if (!c.ok()) return StepEnd::Normal;
    auto& queue = c.engine.interp.syncEvents;
    if (queue.size() >= static_cast<size_t>(kMaxSyncEvents)) return StepEnd::Normal;
    auto at = queue.begin();
    while (at != queue.end() && at->time < ev.time) ++at;
    queue.insert(at, std::move(ev));
    return StepEnd::Normal;
}

void runSyncEvents(Engine& e) {
    InterpreterState& in = e.interp;
    const int64_t now = e.platform.nowMs();
    // By index, on a copy: an event may start or stop a voice, which
    // empties the queue.
    for (size_t i = 0; i < in.syncEvents.size(); ++i) {
        SyncEvent& ev = in.syncEvents[i];
        if (ev.ran) continue;
        if (now < int64_t(in.voiceStartMs) + ev.time) break;
        ev.ran = true;
        const SyncEvent due = ev;
        runEvent(e, due);
    }
}

void clearSyncEvents(Engine& e) { e.interp.syncEvents.clear(); }

} // namespace qarn
