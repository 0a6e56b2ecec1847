// The frame journal of the back buffer (see Graphics::setFrameJournal).
#include "platform/graphics/graphics.h"

namespace qarn {

// Holds back draws into the back buffer and either replays them in one go or drops them when they
// equal the last full frame. A clear opens a frame; journal then stores each draw with the current
// draw state and the version of its graphic. touching must be called before a surface changes: it
// flushes draws that depend on the old pixels and gives the graphic a new version. Equal lists
// therefore mean equal pixels, as long as shownValid_ holds.
void Graphics::setFrameJournal(bool on) {
    flushFrameJournal();
    journalOn_ = on;
    journalOpen_ = shownValid_ = false;
}

// True means the call is dealt with and rc holds its result; false means the caller must draw now.
bool Graphics::journal(JournalEntry entry, int& rc) {
    if (replaying_) return false;
    if (target_ != -1 && graphics_.find(target_)) {
        touching(-1); // a graphic is drawn into
        return false;
    }
    if (!journalOn_ || (entry.kind != JournalEntry::Clear && !journalOpen_)) {
        shownValid_ = false; // the back buffer is drawn into directly
        return false;
    }
    if (entry.kind == JournalEntry::Clear) {
        // A clear overwrites every pixel: what was written down before it
        // would not show.
        pending_.clear();
        journalOpen_ = true;
    } else if (entry.kind != JournalEntry::Box) {
        const Surface* s = graphics_.find(entry.graphic);
        if (!s) {
            rc = -1;
            return true;
        }
        entry.version = s->version;
    }
    entry.mode = mode_;
    entry.param = param_;
    entry.brightR = brightR_;
    entry.brightG = brightG_;
    entry.brightB = brightB_;
    entry.bilinear = bilinear_;
    entry.kernels = kernels_;
    pending_.push_back(entry);
    rc = 0;
    return true;
}

void Graphics::touching(int graphic) {
    if (replaying_) return;
    if (graphic == -1 && target_ != -1 && graphics_.find(target_)) graphic = target_;
    if (graphic == -1) {
        flushFrameJournal();
        journalOpen_ = shownValid_ = false;
        return;
    }
    for (const JournalEntry& e : pending_)
        if (e.graphic == graphic) {
            flushFrameJournal();
            break;
        }
    // Comes after the flush, so that held draws are replayed with the old pixels, and later
    // entries no longer match those recorded before the change.
    if (Surface* s = graphics_.find(graphic)) s->version = ++versions_;
}

void Graphics::replay(const JournalEntry& e) {
    mode_ = e.mode;
    param_ = e.param;
    brightR_ = e.brightR;
    brightG_ = e.brightG;
    brightB_ = e.brightB;
    bilinear_ = e.bilinear;
    kernels_ = e.kernels;
    const auto& v = e.v;
    switch (e.kind) {
    case JournalEntry::Clear: clear(); break;
    case JournalEntry::Draw: draw(v[0], v[1], e.graphic, e.flag); break;
    case JournalEntry::DrawRect: drawRect(v[0], v[1], v[2], v[3], v[4], v[5], e.graphic, e.flag); break;
    case JournalEntry::Stretched: drawStretched(v[0], v[1], v[2], v[3], e.graphic, e.flag); break;
    case JournalEntry::RectStretched:
        drawRectStretched(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], e.graphic, e.flag);
        break;
    case JournalEntry::Box: drawBox(v[0], v[1], v[2], v[3], e.colour, e.flag); break;
    }
}

void Graphics::flushFrameJournal() {
    if (pending_.empty()) return;
    const bool whole = journalOpen_;
    journalOpen_ = false;
    if (whole && shownValid_ && pending_ == shown_) {
        ++framesKept_;
        pending_.clear();
        return;
    }
    // Replay overwrites the draw state and target, so the caller's values are saved here and put
    // back afterwards.
    const int target = target_, param = param_, r = brightR_, g = brightG_, b = brightB_;
    const BlendMode mode = mode_;
    const bool bilinear = bilinear_;
    const draw::Kernels* kernels = kernels_;
    // Makes journal and touching return at once, so the replayed draws reach the pixels instead of
    // being recorded again.
    replaying_ = true;
    target_ = -1;
    for (const JournalEntry& e : pending_) replay(e);
    replaying_ = false;
    target_ = target;
    mode_ = mode;
    param_ = param;
    brightR_ = r, brightG_ = g, brightB_ = b;
    bilinear_ = bilinear;
    kernels_ = kernels;
    if (whole) {
        ++framesDrawn_;
        // The replayed list becomes the one the next frame is compared with.
        shown_.swap(pending_);
    }
    shownValid_ = whole;
    pending_.clear();
}

} // namespace qarn
