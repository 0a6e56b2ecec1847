/*
 * Saves and loads whole games and runs the slot screen. A save stores the global data, copies the
 * live interpreter and layer state into bank S, and hands texts, thumbnail and banks to
 * encodeSlotFile; a load checks file and scripts in readAndCheck before resetToPlay and applySlot
 * replace the running game. The screen's state lives in e.saveScreen: SaveScreenHover sets a hover
 * code, SaveScreenClick acts on it, and SaveScreenConfirmed reads it again when a question is
 * answered. prepareSaveLayout fills the layout that the page and slot arithmetic relies on, so it
 * has to run first.
 */
#include "screens/save_load.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/text_writers.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "resources/picture_loader.h"
#include "resources/script_entry.h"
#include "screens/extras_viewer.h"
#include "screens/global_data.h"
#include "screens/slot_subsystems.h"
#include "screens/system_menu.h"
#include "script/interpreter_record.h"
#include "script/script_errors.h"
#include "script/system_values.h"
#include "shell/bitmap_font.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace fs = std::filesystem;

namespace qarn {
namespace {

constexpr int kRing = 10;

SaveScreenState& ss(Engine& e) { return e.saveScreen; }

// A failed or refused operation: said in a dialog (standard error when
// headless) and kept for the state dump.
void report(Engine& e, const std::string& action, const std::string& whyUtf8) {
    SaveScreenState& s = ss(e);
    s.lastAction = action;
    s.lastError = whyUtf8;
    const std::string text = "セーブデータ: " + action + ": " + whyUtf8;
    e.platform.messageBox(fromUtf8(text).value_or(action), e.config.gameTitle);
}

void succeeded(Engine& e, const std::string& action) {
    ss(e).lastAction = action;
    ss(e).lastError.clear();
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Pages count from 1 here, while s.page counts from 0. With 10 slots per page, page 10 starts at
// file 91.
int ringStart(const Engine& e, int page) { return (page - 1) * e.saveScreen.layout.slotsPerPage + 1; }

std::string summaryLine(Engine& e) {
    const LocalDateTime t = e.platform.localTime();
    char head[64];
    // The fixed widths matter: with a four-digit year the date takes bytes 0-9, the time 11-18 and
    // the line break byte 19, and buildSlotPanel cuts the summary at just these places.
    std::snprintf(head, sizeof head, "%d/%02d/%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const std::string& title = e.interp.speakerNames[kSceneTitleName];
    return head + (title == "0" ? std::string() : title);
}

// The position a saved game goes on from: while play waits for a click
// after a message (or a CLICK), the command that waits, so that the loaded
// game shows the saved page and waits there again; else the next command.
int32_t waitingCommand(Engine& e, ScriptSlot& main) {
    const int32_t wait = e.game.waitKind;
    if (e.game.mode != ModePlay || (wait != WaitPageClick && wait != WaitClick)) return main.position;
    // Walks back from the next command to the nearest record start before it. With starts at 100
    // and 120 and the position at 120 the result is 100, the command that waits. The min keeps the
    // index inside the table.
    const auto& starts = recordStartsOf(main);
    for (int32_t p = std::min<int32_t>(main.position, int32_t(starts.size())) - 1; p >= 0; --p)
        if (starts[size_t(p)]) return p;
    return main.position;
}

// The live interpreter and layer state into bank S (the slot's copy).
// `atChoice`: a choice is presented (its block already entered), whatever
// the mode says yet.
void copyStateToSystemValues(Engine& e, bool atChoice) {
    auto& S = e.vars.s;
    const InterpreterState& in = e.interp;
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    const bool waitingChoice = atChoice || e.game.mode == ModeChoice || e.game.mode == ModeClickMap;
    S[slotval::CallDepth] = in.callDepth;
    // A presented choice has already entered its block. One level is taken off so that running the
    // choice again after a load enters it once, not twice; max keeps the result from going below
    // 0.
    S[slotval::BlockDepth] = std::max(0, in.blockDepth - (waitingChoice ? 1 : 0));
    S[slotval::Position] = waitingCommand(e, main);
    S[slotval::NamePlate] = e.message.nameState != NameHidden ? 1 : 0;
    S[slotval::SpriteCount] = e.layers.spriteCount;
    for (int i = 0; i < 10; ++i) {
        S[size_t(slotval::CallReturns + i)] = in.callReturn[size_t(i)];
        // callBlockDepth is shifted by one against the saved table: entry i of the slot is element
        // i + 1 here, and restoreInterpreter undoes the same shift.
        S[size_t(slotval::CallBlockDepths + i)] = in.callBlockDepth[size_t(i + 1)];
        S[size_t(slotval::BlockEnds + i)] = in.blockEnd[size_t(i)];
    }
    // Line becomes 0 when no record can be read at the position, for instance at the end of the
    // script; readAndCheck takes 0 as no line to compare.
    const size_t p = size_t(std::max(S[slotval::Position], 0));
    S[slotval::Line] = p + 3 <= main.code.size() && p < size_t(main.codeLength) ? recordSourceLine(main, p) : 0;
    for (int i = 0; i < kSlotSprites; ++i) {
        const SpriteSlot& sp = e.layers.sprites[size_t(i)];
        // Saves the middle of the sprite and its top without the placement offset, which
        // restoreSprites turns back once the picture's own sizes are known. Both are cut to 16
        // bits: -5 becomes 0xFFFB and is read back as -5.
        const uint32_t x = uint16_t(sp.leftX + sp.halfWidth), y = uint16_t(sp.topY - sp.placement);
        S[size_t(slotval::SpritePoses + 2 * i)] = int32_t(x | y << 16);
        S[size_t(slotval::SpritePoses + 2 * i + 1)] = int32_t(uint32_t(sp.alpha & 0xFF) | uint32_t(sp.zoom) << 8);
    }
}

SlotText buildText(Engine& e) {
    SlotText t;
    const InterpreterState& in = e.interp;
    const LayerState& l = e.layers;
    t.summary = summaryLine(e);
    t.script = e.scriptSlots[kMainSlot].name;
    for (int i = 0; i < 10; ++i) t.callScripts[size_t(i)] = in.callScript[size_t(i)];
    t.background = l.background.name;
    t.overlay = l.overlay.name;
    for (int i = 0; i < kSlotSprites; ++i) t.sprites[size_t(i)] = l.sprites[size_t(i)].name;
    t.thumbnail = e.saveScreen.thumbnailName;
    for (int i = 0; i < kSlotObjects; ++i) t.objects[size_t(i)] = l.objects[size_t(i)].name;
    t.backgroundAnimation = l.background.mode == BackgroundAnimation ? l.background.animation.name : "";
    saveMessageWindowFields(e, t);
    saveSoundFields(e, t);
    saveTransitionFields(e, t);
    saveSymbolFields(e, t);
    saveBacklogFields(e, t);
    return t;
}

void captureScreen(Engine& e) {
    SaveScreenState& s = ss(e);
    Graphics& g = e.graphics;
    s.captureW = g.width();
    s.captureH = g.height();
    s.capture.assign(g.backBuffer(), g.backBuffer() + size_t(s.captureW) * size_t(s.captureH));
}

// Takes over the image and deletes it whether or not scaling worked. An image without pixels gives
// an empty result, which encodeSlotFile fills with zeros.
std::vector<uint32_t> scalePicture(Engine& e, int image, int w, int h) {
    const Surface* src = e.graphics.imageSurface(image);
    std::vector<uint32_t> out;
    if (src && src->width > 0 && src->height > 0)
        out = scaleThumbnail(src->pixels.data(), src->width, src->height, src->width, w, h, 8);
    e.graphics.deleteImage(image);
    return out;
}

std::vector<uint32_t> makeThumbnail(Engine& e) {
    SaveScreenState& s = ss(e);
    const int w = s.layout.thumbW, h = s.layout.thumbH;
    if (w <= 0 || h <= 0) return {};
    // Three sources in order: the "thm1_" picture of the background, the picture set by
    // SetSaveThumbnail, and last the screen. A picture that fails to load moves on to the next
    // source. A capture already made is used as it is, so that the slot screen does not land in
    // the thumbnail.
    if (!e.layers.background.name.empty()) {
        const int image = loadPicture(e, "thm1_" + e.layers.background.name);
        if (image >= 0) return scalePicture(e, image, w, h);
    }
    if (!s.thumbnailName.empty()) {
        const int image = loadPicture(e, s.thumbnailName);
        if (image >= 0) return scalePicture(e, image, w, h);
    }
    if (s.capture.empty()) captureScreen(e);
    return scaleThumbnail(s.capture.data(), s.captureW, s.captureH, s.captureW, w, h, 4);
}

// The whole slot file of the live game (the state copied into bank S first).
std::string buildSlotFile(Engine& e, SlotText& text, bool atChoice = false) {
    // Has to come before banksToSlot, which copies bank S; otherwise the slot would carry the
    // position and depths of an earlier save. It also changes bank S of the running game.
    copyStateToSystemValues(e, atChoice);
    text = buildText(e);
    SlotBanks banks;
    banksToSlot(e.vars, banks);
    const SaveLayout& L = ss(e).layout;
    return encodeSlotFile(text, makeThumbnail(e), L.thumbW, L.thumbH, banks);
}

void writeLatestSave(Engine& e) {
    SaveScreenState& s = ss(e);
    e.settings.latestSave = s.latestSave;
    e.settings.latestSavePage = s.page;
    e.settings.storeGameDword("LATEST_SAVE", s.latestSave);
    e.settings.storeGameDword("LATEST_SAVE_PAGE", s.page);
}

// SaveSlot's own refusals.
bool saveRefused(Engine& e, std::string& why) {
    if (e.vars.s[sysval::PlayKind] != PlayStory) {
        why = "no story in progress";
        return true;
    }
    if (e.game.symbolState != 0) {
        why = "a manga symbol takes the input";
        return true;
    }
    return false;
}

// After a slot file was written.
void noteSaved(Engine& e, int n, const SlotText& text) {
    SaveScreenState& s = ss(e);
    s.summary[size_t(n - 1)] = text.summary;
    s.exists[size_t(n - 1)] = 1;
}

// The ring of ten files from f: the new file is written to a temporary name
// first; only then do the older files move up by one (the oldest of a full
// ring is replaced) and the new one becomes file f.
bool ringSave(Engine& e, int page, const char* action, bool atChoice = false) {
    std::string why;
    if (saveRefused(e, why)) {
        report(e, action, why);
        return false;
    }
    storeGlobalData(e);
    const int f = ringStart(e, page);
    SlotText text;
    const std::string bytes = buildSlotFile(e, text, atChoice);
    const std::string temp = (e.folders.save / "saveRING.tmp").string();
    if (!writeFileAtomically(temp, bytes, &why)) {
        report(e, action, why);
        return false;
    }
    // The first gap ends the shift; a ring without a gap ends it at its last file. With files 91
    // to 93 there and 94 missing, k is 94: 93 goes to 94, 92 to 93, 91 to 92, and the new file
    // becomes 91. Files beyond a gap stay put.
    int k = f + kRing - 1;
    for (int i = f; i < f + kRing; ++i)
        if (!fileExists(slotFilePath(e, i))) {
            k = i;
            break;
        }
    std::error_code ec;
    // Goes from the top down, as a rename replaces its target: the other way round 91 would
    // overwrite 92 before 92 had moved.
    for (int i = k; i > f; --i) {
        fs::rename(slotFilePath(e, i - 1), slotFilePath(e, i), ec);
        if (ec) break;
    }
    if (!ec) fs::rename(temp, slotFilePath(e, f), ec);
    if (ec) {
        fs::remove(temp, ec);
        report(e, action, "cannot move the ring's files: " + ec.message());
        return false;
    }
    SaveScreenState& s = ss(e);
    for (int i = k; i > f; --i) {
        s.summary[size_t(i - 1)] = s.summary[size_t(i - 2)];
        s.exists[size_t(i - 1)] = s.exists[size_t(i - 2)];
    }
    noteSaved(e, f, text);
    succeeded(e, action);
    return true;
}

void releasePicture(Engine& e, SaveScreenState::Picture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    if (p.image >= 0) e.graphics.deleteImage(p.image);
    p = {};
}

enum class Missing { Quiet, Reported };

// A screen picture; a missing one that the screen needs is reported as the
// image store reports its pictures.
SaveScreenState::Picture loadScreenPicture(Engine& e, const std::string& name, Missing missing) {
    SaveScreenState::Picture p;
    p.image = loadPicture(e, sjisLiteral(name.c_str()));
    if (p.image >= 0)
        p.graphic = e.graphics.makeGraphicFromImage(p.image);
    else if (missing == Missing::Reported)
        reportScriptError(e.scriptErrors, ErrorRuntime, "GRA:" + name + sjisLiteral(" がない"));
    return p;
}

void loadScreenPictures(Engine& e) {
    SaveScreenState& s = ss(e);
    const bool save = s.isSaveScreen != 0;
    s.background = loadScreenPicture(e, save ? "sys_sv1" : "sys_ld1", Missing::Reported);
    s.lit = loadScreenPicture(e, save ? "sys_sv2" : "sys_ld2", Missing::Reported);
    s.highlight = loadScreenPicture(e, save ? "sys_sv_on" : "sys_ld_on", Missing::Quiet);
    // The load screen may bring its own frames; without them it falls back to the save screen's,
    // and just that last try is reported. The save screen starts with an empty picture and so goes
    // straight to the fallback.
    s.frame = save ? SaveScreenState::Picture{} : loadScreenPicture(e, "sys_ld3", Missing::Quiet);
    if (s.frame.graphic < 0) s.frame = loadScreenPicture(e, "sys_sv3", Missing::Reported);
    s.hoverFrame = save ? SaveScreenState::Picture{} : loadScreenPicture(e, "sys_ld4", Missing::Quiet);
    if (s.hoverFrame.graphic < 0) s.hoverFrame = loadScreenPicture(e, "sys_sv4", Missing::Reported);
}

void releaseScreenPictures(Engine& e) {
    SaveScreenState& s = ss(e);
    for (auto* p : {&s.background, &s.lit, &s.highlight, &s.frame, &s.hoverFrame}) releasePicture(e, *p);
}

// Refreshes the exists table for files 1 to 200 and, when asked, the summaries, reading at most
// 256 bytes of a file, as much as slotSummaryOf looks at. File 0 is the global data and is left
// out.
void scanSlots(Engine& e, bool readSummaries) {
    SaveScreenState& s = ss(e);
    for (int n = 1; n <= kSlotFiles; ++n) {
        const std::string path = slotFilePath(e, n);
        const bool there = fileExists(path);
        s.exists[size_t(n - 1)] = there ? 1 : 0;
        if (!there || !readSummaries) continue;
        auto head = readRegularFile(path, 256, PastCap::Cut);
        s.summary[size_t(n - 1)] = head ? slotSummaryOf(*head) : std::string();
    }
}

void loadPreview(Engine& e, int n) {
    SaveScreenState& s = ss(e);
    const SaveLayout& L = s.layout;
    if (n == 0 || s.preview.image < 0) return;
    uint32_t* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(s.preview.image));
    if (!px) return;
    const size_t count = size_t(L.thumbW) * size_t(L.thumbH);
    std::fill(px, px + count, 0u);
    s.previewSlot = n;
    if (s.exists[size_t(n - 1)]) {
        auto bytes = readRegularFile(slotFilePath(e, n), slotFileSize(L.thumbW, L.thumbH), PastCap::Cut);
        if (bytes) {
            const auto thumb = slotThumbnailOf(*bytes, L.thumbW, L.thumbH);
            // The alpha byte is forced to 255, so the preview is opaque whatever the file holds. A
            // file too short for its thumbnail gives an empty `thumb`, and the preview stays
            // blank.
            for (size_t i = 0; i < thumb.size() && i < count; ++i) px[i] = thumb[i] | 0xFF000000u;
        }
    }
    if (s.preview.graphic >= 0) e.graphics.deleteGraphic(s.preview.graphic);
    s.preview.graphic = e.graphics.makeGraphicFromImage(s.preview.image);
}

// With 2 columns and 5 rows, slot 3 lies in column 1, row 1 when filled by rows, and in column 0,
// row 3 when filled by columns.
void slotPosition(const SaveLayout& L, int i, int& x, int& y) {
    if (L.columnMajor) {
        x = L.gridX + (i / L.rows) * L.gridDX;
        y = L.gridY + (i % L.rows) * L.gridDY;
    } else {
        x = L.gridX + (i % L.columns) * L.gridDX;
        y = L.gridY + (i / L.columns) * L.gridDY;
    }
}

void drawPanelText(Engine& e, int image, int x, int y, const std::string& text, int size, uint32_t colour) {
    // A font size of 0 selects the bitmap font, which gets the width right of x as its limit.
    // Otherwise the size is scaled by 1.3 in whole numbers: 20 becomes 26.
    if (size > 0)
        writeTextColour(e, image, x, y, text, size * 13 / 10, colour);
    else
        drawBitmapText(e, text, x, y, image, colour, ss(e).layout.panelW - x);
}

void buildSlotPanel(Engine& e, int i) {
    SaveScreenState& s = ss(e);
    const SaveLayout& L = s.layout;
    if (i < 0 || i >= int(s.panels.size())) return;
    SaveScreenState::Picture& panel = s.panels[size_t(i)];
    // s.page counts from 0 and files from 1: page 2 with 10 slots per page and i = 3 is file 24.
    const int n = s.page * L.slotsPerPage + i + 1;
    if (panel.image < 0 || n < 1 || n > kSlotFiles) return;
    Graphics& g = e.graphics;
    g.fillImage(panel.image, 0);
    const uint32_t colour = uint32_t(e.vars.s[size_t(s.isSaveScreen ? sysval::SaveTextColour : sysval::LoadTextColour)]);
    const std::string& text = s.summary[size_t(n - 1)];
    if (!text.empty() && text != "(null)") {
        // Slices by the widths of summaryLine: 10 bytes of date, 8 of time from byte 11, and the
        // rest from byte 20 as wrapped text. The length tests keep substr from starting past the
        // end, which would throw.
        drawPanelText(e, panel.image, L.dateX, L.dateY, text.substr(0, 10), L.dateFont, colour);
        if (text.size() > 11) drawPanelText(e, panel.image, L.timeX, L.timeY, text.substr(11, 8), L.dateFont, colour);
        const auto lines = wrapSummary(text.size() > 20 ? std::string_view(text).substr(20) : "", L.wrapBytes);
        for (size_t k = 0; k < lines.size(); ++k)
            if (!lines[k].empty())
                drawPanelText(e, panel.image, L.summaryX, L.summaryY + int(k) * L.linePitch, lines[k],
                              L.summaryFont, colour);
        if (L.thumbInPanel) {
            loadPreview(e, n);
            g.copyImageRect(s.preview.image, 0, 0, L.thumbW, L.thumbH, panel.image, L.thumbX, L.thumbY);
        }
    }
    if (panel.graphic >= 0) g.deleteGraphic(panel.graphic);
    panel.graphic = g.makeGraphicFromImage(panel.image);
}

void refreshPage(Engine& e, int page) {
    SaveScreenState& s = ss(e);
    s.page = std::clamp(page, 0, s.layout.pages - 1);
    scanSlots(e, true);
    for (int i = 0; i < int(s.panels.size()); ++i) buildSlotPanel(e, i);
}

int hoveredFile(const Engine& e) {
    const SaveScreenState& s = e.saveScreen;
    if (s.hover < HoverSlot) return 0;
    return s.page * s.layout.slotsPerPage + (s.hover - HoverSlot) + 1;
}

void switchKind(Engine& e, int save) {
    SaveScreenState& s = ss(e);
    // Set before the pictures and panels are made, because both the picture names and the text
    // colour depend on it. A chosen copy or move source is dropped.
    s.isSaveScreen = save;
    s.source = 0;
    releaseScreenPictures(e);
    loadScreenPictures(e);
    refreshPage(e, s.page);
}

void askConfirm(Engine& e, ConfirmCode code) {
    ss(e).confirmCode = int(code);
    OpenConfirm(e, code);
}

void copySlot(Engine& e, int from, int to) {
    std::string why;
    if (!copyFileAtomically(slotFilePath(e, from), slotFilePath(e, to), &why))
        report(e, "copy " + std::to_string(from) + " to " + std::to_string(to), why);
}

void moveSlot(Engine& e, int from, int to) {
    SaveScreenState& s = ss(e);
    std::error_code ec;
    const std::string a = slotFilePath(e, from), b = slotFilePath(e, to);
    if (fileExists(b)) {
        // Swapped through the temporary name; nothing is deleted, and a
        // step that fails puts back what the steps before it moved.
        const std::string temp = (e.folders.save / "save%tmp.sav").string();
        // Kept apart from ec, so that a rename that puts things back does not overwrite the reason
        // to be reported.
        std::error_code undo;
        fs::rename(b, temp, ec);
        if (!ec) {
            fs::rename(a, b, ec);
            if (ec) fs::rename(temp, b, undo);
        }
        if (!ec) {
            // Should this fail, b holds the source and temp the target: b goes back to a first,
            // which frees b for temp.
            fs::rename(temp, a, ec);
            if (ec) {
                fs::rename(b, a, undo);
                fs::rename(temp, b, undo);
            }
        }
    } else {
        fs::rename(a, b, ec);
    }
    if (ec) {
        report(e, "move " + std::to_string(from) + " to " + std::to_string(to), ec.message());
        return;
    }
    if (s.latestSave == from) s.latestSave = to;
    writeLatestSave(e);
}

void slotAction(Engine& e, int i) {
    // Handles one click on a slot. Copy and move take two: the first picks an existing source and
    // switches to the target state, the second acts. Clicking an empty slot as source cancels, and
    // clicking the source as target does nothing.
    SaveScreenState& s = ss(e);
    const int n = s.page * s.layout.slotsPerPage + i + 1;
    if (n < 1 || n > kSlotFiles) return;
    const bool there = s.exists[size_t(n - 1)] != 0;
    switch (s.operation) {
    case OperationNone:
        if (!s.isSaveScreen) {
            askConfirm(e, ConfirmCode::Load);
        } else if (s.page + 1 == s.layout.quickPage || s.page + 1 == s.layout.autoPage) {
            // The quick and auto pages are filled by their rings, so a save by hand is turned down
            // there.
            askConfirm(e, ConfirmCode::SavingNotPossible);
        } else if (there) {
            askConfirm(e, ConfirmCode::OverwriteSave);
        } else if (SaveSlot(e, n) == SaveResult::Done) {
            buildSlotPanel(e, i);
        }
        break;
    case OperationDelete:
        if (there) askConfirm(e, ConfirmCode::DeleteSave);
        break;
    case OperationCopySource:
    case OperationMoveSource:
        if (there) {
            s.source = n;
            s.operation = s.operation == OperationCopySource ? OperationCopyTarget : OperationMoveTarget;
        } else {
            s.operation = OperationNone;
            s.source = 0;
        }
        break;
    case OperationCopyTarget:
        if (n == s.source) break;
        // The operation and source stay set while the question is open, since SaveScreenConfirmed
        // needs s.source to do the copy. A move asks nothing, as moveSlot swaps the two files and
        // loses neither.
        if (there) {
            askConfirm(e, ConfirmCode::OverwriteByCopy);
            break;
        }
        copySlot(e, s.source, n);
        refreshPage(e, s.page);
        s.operation = OperationNone;
        s.source = 0;
        break;
    case OperationMoveTarget:
        if (n == s.source) break;
        moveSlot(e, s.source, n);
        s.operation = OperationNone;
        s.source = 0;
        refreshPage(e, s.page);
        break;
    default: break;
    }
}

// ---- Loading ----

// A slot read and checked, with its main script loaded aside.
struct CheckedSlot {
    SlotFile file;
    ScriptSlot script;
    int32_t position = 0;
};

// Reads, decodes and checks without replacing the running game, so a refusal leaves play as it
// was. The order counts: checkSlotState bounds the call depth and the position before they serve
// as indexes below. Scripts go into local slots, the calling ones just as a test, the main one to
// be moved into place later.
std::optional<CheckedSlot> readAndCheck(Engine& e, int n, std::string& why) {
    const SaveLayout& L = ss(e).layout;
    const size_t size = slotFileSize(L.thumbW, L.thumbH);
    FileReadError readError;
    auto bytes = readRegularFile(slotFilePath(e, n), size, PastCap::Refuse, &readError);
    if (!bytes) {
        why = readError.message.empty() ? "the file is larger than a slot file" : readError.message;
        return std::nullopt;
    }
    CheckedSlot c;
    auto file = decodeSlotFile(*bytes, L.thumbW, L.thumbH, &why);
    if (!file) return std::nullopt;
    c.file = std::move(*file);
    if (!checkSlotState(c.file.banks, &why)) return std::nullopt;
    const auto& S = c.file.banks.s;
    // Every script the slot names must be there.
    const SlotText& t = c.file.text;
    for (int i = 0; i < S[slotval::CallDepth]; ++i) {
        ScriptSlot probe;
        if (t.callScripts[size_t(i)].empty() ||
            loadScriptEntry(e.archives, e.settings.scriptKey, t.callScripts[size_t(i)], probe) != 0) {
            why = "the calling script \"" + toUtf8(t.callScripts[size_t(i)]) + "\" is missing";
            return std::nullopt;
        }
    }
    c.script.create();
    if (t.script.empty() || loadScriptEntry(e.archives, e.settings.scriptKey, t.script, c.script) != 0) {
        why = "the saved script \"" + toUtf8(t.script) + "\" is missing";
        return std::nullopt;
    }
    c.script.name = sjisUpper(t.script);
    c.script.recordStarts.clear();
    const int32_t saved = S[slotval::Position], line = S[slotval::Line];
    const bool start = saved < c.script.codeLength && isRecordStart(c.script, saved);
    c.position = saved;
    if (line != 0 && (!start || recordSourceLine(c.script, size_t(saved)) != line)) {
        // The script changed: the first command after the saved line.
        c.position = c.script.codeLength;
        const auto& starts = recordStartsOf(c.script);
        for (size_t p = 0; p < starts.size(); ++p)
            if (starts[p] && recordSourceLine(c.script, p) >= line + 1) {
                c.position = int32_t(p);
                break;
            }
    } else if (!start) {
        why = "the saved position is not a command of the script";
        return std::nullopt;
    }
    return c;
}

// Rebuilds the sprites from names and packed poses. A count above 0 shows that many as one group,
// -1 shows the named ones singly at their saved places, and 0 shows none. It reads bank S in
// memory, so slotToBanks must have run.
void restoreSprites(Engine& e, const SlotText& t) {
    LayerState& l = e.layers;
    auto& S = e.vars.s;
    const int32_t count = S[slotval::SpriteCount];
    // Showing the sprites rewrites the layout tables: S50-S149 stay as loaded.
    std::array<int32_t, 100> layout;
    std::copy(S.begin() + 50, S.begin() + 150, layout.begin());
    clearAllSprites(e);
    for (int i = 0; i < kSlotSprites; ++i) l.sprites[size_t(i)].name = t.sprites[size_t(i)];
    auto pose = [&](int i, int32_t& x, int32_t& y) {
        const uint32_t xy = uint32_t(S[size_t(slotval::SpritePoses + 2 * i)]);
        x = int16_t(xy & 0xFFFF);
        y = int16_t(xy >> 16);
    };
    if (count > 0) {
        std::vector<std::string> names(t.sprites.begin(), t.sprites.begin() + count);
        showSpriteGroup(e, names, -1);
    } else if (count < 0) {
        for (int i = 0; i < kSlotSprites; ++i) {
            if (t.sprites[size_t(i)].empty()) continue;
            int32_t x = 0, y = 0;
            pose(i, x, y);
            showCharacter(e, i, t.sprites[size_t(i)], x, y);
        }
        l.spriteCount = -1;
    }
    for (int i = 0; i < kSlotSprites; ++i) {
        SpriteSlot& sp = l.sprites[size_t(i)];
        // Done after showing, as halfWidth and placement belong to the loaded picture. This
        // inverts the packing: a left edge of 100 with half width 60 was saved as 160 and becomes
        // 100 again. Slots without parts are skipped.
        if (sp.partCount <= 0) continue;
        int32_t x = 0, y = 0;
        pose(i, x, y);
        const uint32_t az = uint32_t(S[size_t(slotval::SpritePoses + 2 * i + 1)]);
        sp.leftX = x - sp.halfWidth;
        sp.topY = y + sp.placement;
        sp.alpha = int32_t(az & 0xFF);
        sp.zoom = std::clamp(int32_t(az) >> 8, 0, 10000);
    }
    std::copy(layout.begin(), layout.end(), S.begin() + 50);
}

void restoreInterpreter(Engine& e, CheckedSlot& c) {
    InterpreterState& in = e.interp;
    const auto& S = e.vars.s;
    const SlotText& t = c.file.text;
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    // The script is moved out of c, so c.script is spent afterwards; the texts in c stay usable
    // for the rest of applySlot.
    main = std::move(c.script);
    main.position = c.position;
    main.line = 0;
    in.subScriptActive = 0;
    e.scriptSlots[kSubSlot].name.clear();
    in.callDepth = S[slotval::CallDepth];
    in.blockDepth = S[slotval::BlockDepth];
    in.skipNext = SkipNone;
    in.blockEnd.fill(-1);
    for (int i = 0; i < 10; ++i) {
        // Names at or above the call depth are cleared, though the slot may still hold them from
        // finished calls.
        in.callScript[size_t(i)] = i < in.callDepth ? sjisUpper(t.callScripts[size_t(i)]) : std::string();
        in.callReturn[size_t(i)] = S[size_t(slotval::CallReturns + i)];
        in.callBlockDepth[size_t(i + 1)] = S[size_t(slotval::CallBlockDepths + i)];
        in.blockEnd[size_t(i)] = S[size_t(slotval::BlockEnds + i)];
    }
    in.choiceBlockDepth = in.blockDepth;
    in.syncEvents.clear();
    in.scriptName = main.name;
    in.position = main.position;
    in.line = 0;
    // Play goes on at once with no wait; a command saved while it waited runs again and sets up
    // its own wait.
    e.game.mode = ModePlay;
    e.game.waitKind = WaitRunning;
    logCallChain(e, main.name, in.callDepth);
}

void applySlot(Engine& e, CheckedSlot& c) {
    const SlotText& t = c.file.text;
    // Message-window values the later divisions need stay valid.
    auto& S = e.vars.s;
    const int32_t pitchX = S[sysval::TextPitchX], pitchY = S[sysval::TextPitchY];
    auto keepPitches = [&] {
        if (S[sysval::TextPitchX] <= 0) S[sysval::TextPitchX] = pitchX;
        if (S[sysval::TextPitchY] <= 0) S[sysval::TextPitchY] = pitchY;
    };
    // Comes before the layers, as restoreSprites and restoreInterpreter read their values from
    // bank S in memory. Moving it down would rebuild them from the old game's state.
    slotToBanks(c.file.banks, e.vars);
    // A slot with a pitch of 0 or less gets the pitch that was in force before the load. The call
    // is repeated after the window type is applied, in case that changed the values.
    keepPitches();
    e.game.titleMode = TitleModeStory;
    restoreBacklogFields(e, t);
    restoreBackgroundVoice(e, t);
    // The layers.
    LayerState& l = e.layers;
    if (!t.backgroundAnimation.empty())
        showBackgroundAnimation(e, t.backgroundAnimation, 0);
    else if (!t.background.empty())
        showBackground(e, t.background);
    if (!t.overlay.empty()) showOverlay(e, t.overlay, -1);
    restoreSprites(e, t);
    restoreSymbolFields(e, t);
    for (int i = 0; i < kSlotObjects; ++i) l.objects[size_t(i)].name = t.objects[size_t(i)];
    reloadObjectGraphics(e);
    // The window type of the saved game with its geometry and pictures
    // (the custom type's picture named in the slot).
    e.message.customPicture = t.windowPicture;
    reapplyMessageWindowType(e);
    keepPitches();
    if (!t.face.empty())
        showFace(e, t.face, -1);
    else
        removeFacePicture(e);
    restoreInterpreter(e, c);
    restoreMusicAndLoops(e, t);
    restoreMessageWindowFields(e, t);
    ss(e).justLoaded = true;
    UpdateMenuState(e, 0);
    setTransitionEffect(e, 15);
    restoreTransitionFields(e, t);
}

} // namespace

// Turns the configuration into the layout, with a default where a grid value is 0 and with limits
// so that later slot numbers stay inside the tables of 200 entries. Ends with a scan of which
// files exist, without their summaries.
void prepareSaveLayout(Engine& e) {
    const GameConfig& c = e.config;
    SaveLayout& L = ss(e).layout;
    const auto& p = c.savePanel;
    L.panelW = std::max<int>(p[0], 0);
    L.panelH = std::max<int>(p[1], 0);
    L.gridX = p[2], L.gridY = p[3], L.gridDX = p[4], L.gridDY = p[5], L.textX = p[6], L.textY = p[7];
    const auto& t = c.saveTabs;
    L.tabW = t[0], L.tabH = t[1], L.tabX = t[2], L.tabY = t[3], L.tabDX = t[4], L.tabDY = t[5];
    L.thumbInPanel = c.saveOption != 0;
    L.thumbW = std::clamp<int>(c.saveThumb[0], 0, kMaxThumbSide);
    L.thumbH = std::clamp<int>(c.saveThumb[1], 0, kMaxThumbSide);
    L.thumbX = c.saveThumb[2], L.thumbY = c.saveThumb[3];
    auto rect = [](const auto& a, size_t at) { return SaveLayout::Rect{a[at], a[at + 1], a[at + 2], a[at + 3]}; };
    L.close = rect(c.saveCloseDelete, 0);
    L.erase = rect(c.saveCloseDelete, 4);
    L.copy = rect(c.saveButtons, 0);
    L.move = rect(c.saveButtons, 4);
    L.prev = rect(c.saveButtons, 8);
    L.next = rect(c.saveButtons, 12);
    L.saveTab = rect(c.saveButtons, 16);
    L.loadTab = rect(c.saveButtons, 20);
    const auto& g = c.saveGrid;
    // Tables hold 200 files and the tabs take hover codes 1-20.
    L.columns = std::min(g[0] ? g[0] : 2, kSlotFiles);
    // Rows are limited by the columns, and pages by both. The defaults 2, 5 and 10 give 10 slots
    // per page and 100 in total; 3 columns and 4 rows give 12 per page and at most 16 pages, 192
    // slots.
    L.rows = std::clamp(g[1] ? int(g[1]) : 5, 1, kSlotFiles / L.columns);
    L.slotsPerPage = L.columns * L.rows;
    L.pages = std::clamp(g[2] ? int(g[2]) : 10, 1, std::min(20, kSlotFiles / L.slotsPerPage));
    L.totalSlots = L.slotsPerPage * L.pages;
    // A reserved page must lie on the screen and its ring within the 200 files.
    auto reserved = [&](int page) {
        return page >= 1 && page <= L.pages && (page - 1) * L.slotsPerPage + kRing <= kSlotFiles ? page : 0;
    };
    // 0 means that there is no such page: QuickSave then reports a refusal, and QuickLoad and
    // AutoSave do nothing.
    L.autoPage = reserved(g[3]);
    L.quickPage = reserved(g[4]);
    L.columnMajor = g[5] != 0;
    L.wrapBytes = g[6];
    L.linePitch = g[7] ? g[7] : 21;
    const auto& tp = c.saveTextPositions;
    auto at = [&](int x, int y, int dx, int dy, int& ox, int& oy) {
        // A position of 0, 0 counts as not configured and takes the default: the date 21 and the
        // time 42 below the text position.
        const bool unset = x == 0 && y == 0;
        ox = unset ? dx : x;
        oy = unset ? dy : y;
    };
    at(tp[0], tp[1], L.textX, L.textY, L.summaryX, L.summaryY);
    at(tp[2], tp[3], L.textX, L.textY + 21, L.dateX, L.dateY);
    at(tp[4], tp[5], L.textX, L.textY + 42, L.timeX, L.timeY);
    L.summaryFont = c.saveSummaryFontSize;
    L.dateFont = c.saveDateFontSize;
    L.latestX = c.latestMarkerX;
    L.latestY = c.latestMarkerY;
    SaveScreenState& s = ss(e);
    s.latestSave = std::clamp(e.settings.latestSave, 0, kSlotFiles);
    scanSlots(e, false);
}

std::string slotFilePath(const Engine& e, int n) {
    char name[32];
    // Gives save03.sav for 3 and save150.sav for 150, as %02d is a minimum width. 0 names the
    // global data file, so slot code must keep n at 1 or more.
    std::snprintf(name, sizeof name, "save%02d.sav", std::clamp(n, 0, kSlotFiles));
    return (e.folders.save / name).string();
}

bool slotOnReservedPage(const Engine& e, int n) {
    const SaveLayout& L = e.saveScreen.layout;
    // A ring has ten files even when a page holds fewer. With 6 slots per page and quick page 3,
    // the ring is 13 to 22 and runs onto page 4, so the page test alone would miss 19 to 22.
    const int page = (n - 1) / L.slotsPerPage + 1;
    auto inRing = [&](int p) { return p != 0 && n >= ringStart(e, p) && n < ringStart(e, p) + kRing; };
    return page == L.quickPage || page == L.autoPage || inRing(L.quickPage) || inRing(L.autoPage);
}

SaveResult SaveSlot(Engine& e, int n) {
    // Slot 0 stores the global data alone and is free of the story checks. For other slots the
    // global data goes first, and the slot file is written even if that failed; the result is then
    // Failed, though the slot is on disk and listed. Global data that was not loaded in this run
    // does not count as a failure of a slot save.
    const std::string action = "save " + std::to_string(n);
    std::string why;
    if (n != 0 && saveRefused(e, why)) {
        report(e, action, why);
        return SaveResult::Refused;
    }
    if (n < 0 || n > kSlotFiles) {
        report(e, action, "no such slot");
        return SaveResult::Refused;
    }
    const bool globalStored = storeGlobalData(e);
    if (n == 0) {
        if (!globalStored && e.globalData.loaded) report(e, action, e.globalData.lastError);
        return globalStored ? SaveResult::Done : SaveResult::Failed;
    }
    SlotText text;
    const std::string bytes = buildSlotFile(e, text);
    if (!writeFileAtomically(slotFilePath(e, n), bytes, &why)) {
        report(e, action, why);
        return SaveResult::Failed;
    }
    noteSaved(e, n, text);
    SaveScreenState& s = ss(e);
    if (!slotOnReservedPage(e, n)) {
        s.latestSave = n;
        writeLatestSave(e);
    }
    if (!globalStored && e.globalData.loaded) {
        report(e, action, "global data: " + e.globalData.lastError);
        return SaveResult::Failed;
    }
    succeeded(e, action);
    return SaveResult::Done;
}

SaveResult LoadSlot(Engine& e, int n) {
    const std::string action = "load " + std::to_string(n);
    // A number out of range or a missing file is refused without a dialog, which also covers a
    // QuickLoad from an empty ring.
    if (n < 1 || n > kSlotFiles || !fileExists(slotFilePath(e, n))) return SaveResult::Refused;
    std::string why;
    auto checked = readAndCheck(e, n, why);
    if (!checked) {
        report(e, action, why);
        return SaveResult::Failed;
    }
    SaveScreenState& s = ss(e);
    // Makes an AutoSave called during the reset or the restoring return at once; it would
    // otherwise write a half-restored game into the ring.
    s.loading = true;
    if (e.game.mode == ModeViewer) CloseViewer(e);
    resetToPlay(e);
    applySlot(e, *checked);
    s.loading = false;
    succeeded(e, action);
    return SaveResult::Done;
}

// Returns true when no save was made and false when it was. The screen is captured anew, so the
// thumbnail does not come from an older capture.
bool QuickSave(Engine& e) {
    const SaveLayout& L = ss(e).layout;
    if (e.vars.s[sysval::SaveControl] != 0 || e.system.quickSaveBlocked || L.quickPage == 0) {
        report(e, "quick save", "saving is not allowed now");
        return true;
    }
    captureScreen(e);
    return !ringSave(e, L.quickPage, "quick save");
}

void QuickLoad(Engine& e) {
    const SaveLayout& L = ss(e).layout;
    if (L.quickPage != 0) LoadSlot(e, ringStart(e, L.quickPage));
}

void AutoSave(Engine& e) {
    const SaveLayout& L = ss(e).layout;
    if (e.vars.s[sysval::PlayKind] == 0 || e.vars.s[sysval::SaveControl] > 0 || L.autoPage == 0 || ss(e).loading)
        return;
    // The player did not ask for this save: where a save is not possible
    // (a recollection, a symbol holding the input) it is skipped unsaid and
    // the ring stays as it is.
    std::string why;
    if (saveRefused(e, why)) return;
    captureScreen(e);
    // The last argument counts a choice as presented even if the mode does not say so yet, so the
    // saved block depth is one lower.
    ringSave(e, L.autoPage, "auto save", true);
}

void UpdateNoSaveFlag(Engine& e) {
    bool any = false;
    for (int n = 1; n <= kSlotFiles && !any; ++n) any = fileExists(slotFilePath(e, n));
    e.vars.s[sysval::NoSaves] = any ? 0 : 1;
}

void SetSaveThumbnail(Engine& e, const std::string& name) { ss(e).thumbnailName = name; }

// Picks the nearest lower source pixel in fixed point with `bits` fraction bits. The step is
// rounded down, so samples drift towards the left and top: from 800 to 300 pixels the last column
// reads source column 784 with 4 bits and 796 with 8. Sizes of 0 or less or a null source give an
// empty result.
std::vector<uint32_t> scaleThumbnail(const uint32_t* src, int srcW, int srcH, int pitch, int w, int h, int bits) {
    std::vector<uint32_t> out;
    if (!src || srcW <= 0 || srcH <= 0 || w <= 0 || h <= 0) return out;
    out.resize(size_t(w) * size_t(h));
    const int64_t one = int64_t(1) << bits;
    const int64_t stepX = int64_t(srcW) * one / w, stepY = int64_t(srcH) * one / h;
    for (int y = 0; y < h; ++y) {
        const int64_t sy = std::min<int64_t>(stepY * y / one, srcH - 1);
        const uint32_t* row = src + size_t(sy) * size_t(pitch);
        uint32_t* dst = out.data() + size_t(y) * size_t(w);
        int64_t fx = 0;
        for (int x = 0; x < w; ++x, fx += stepX) dst[x] = row[std::min<int64_t>(fx / one, srcW - 1)];
    }
    return out;
}

// ---- The screen ----

void OpenSaveScreen(Engine& e, int kind, bool fromWindowMenu) {
    GameModeState& gm = e.game;
    SaveScreenState& s = ss(e);
    const SaveLayout& L = s.layout;
    // While another overlay or a full-screen animation is up, the call does nothing; the same goes
    // for the save kind when SaveControl is not 0.
    if (gm.overlay != OverlayNone && gm.overlay != OverlayHidden) return;
    if (fullScreenAnimationRunning(e)) return;
    if (kind == 1 && e.vars.s[sysval::SaveControl] != 0) return;
    playSystemSound(e, 5);
    // Taken before the slot screen is drawn, so a game saved from it gets the game's picture as
    // thumbnail; CloseSaveScreen drops it again.
    captureScreen(e);
    if (s.lastSavePage == 0 && e.settings.latestSavePage > 0)
        s.lastSavePage = s.lastLoadPage = e.settings.latestSavePage;
    gm.overlay = OverlaySaveLoad;
    if (!fromWindowMenu) setTransitionEffect(e, 2);
    UpdateMenuState(e, 1);
    s.isSaveScreen = kind == 1 ? 1 : 0;
    loadScreenPictures(e);
    Graphics& g = e.graphics;
    // The preview and the panels must exist before refreshPage, which draws into them.
    if (L.thumbW > 0 && L.thumbH > 0) {
        s.preview.image = g.makeImage(L.thumbW, L.thumbH, true);
        s.preview.graphic = g.makeGraphicFromImage(s.preview.image);
    }
    s.latestMarker = loadScreenPicture(e, "sys_sv_latest", Missing::Quiet);
    s.panels.assign(size_t(L.slotsPerPage), {});
    for (auto& p : s.panels)
        if (L.panelW > 0 && L.panelH > 0) p.image = g.makeImage(L.panelW, L.panelH, true);
    scanSlots(e, true);
    // The mark is dropped when its file is gone. latestSave < 1 is tested first, as 0 would index
    // the table at -1.
    if (s.latestSave < 1 || !s.exists[size_t(s.latestSave - 1)]) s.latestSave = 0;
    int page = s.isSaveScreen ? s.lastSavePage : s.lastLoadPage;
    if (page < 0 || page >= L.pages) page = 0;
    refreshPage(e, page);
    s.operation = OperationNone;
    s.source = 0;
    s.hover = 0;
    s.previewSlot = 0;
    s.confirmCode = 0;
}

void CloseSaveScreen(Engine& e) {
    SaveScreenState& s = ss(e);
    if (e.game.overlay != OverlaySaveLoad) return;
    playSystemSound(e, 6);
    releaseScreenPictures(e);
    releasePicture(e, s.preview);
    releasePicture(e, s.latestMarker);
    for (auto& p : s.panels) releasePicture(e, p);
    s.panels.clear();
    s.capture.clear();
    e.game.overlay = OverlayNone;
    UpdateMenuState(e, 0);
}

void SaveScreenHover(Engine& e) {
    SaveScreenState& s = ss(e);
    if (e.game.overlay != OverlaySaveLoad) return;
    const SaveLayout& L = s.layout;
    const int px = e.shell.mouseX, py = e.shell.mouseY, before = s.hover;
    // Later tests overwrite earlier ones: a tab wins over a slot panel and a button over both.
    s.hover = 0;
    for (int i = 0; i < L.slotsPerPage; ++i) {
        int x = 0, y = 0;
        slotPosition(L, i, x, y);
        if (px < x || px >= x + L.panelW || py < y || py >= y + L.panelH) continue;
        const int n = s.page * L.slotsPerPage + i + 1;
        // On the load screen an empty slot cannot be hovered, unless a copy or move has got as far
        // as choosing its target.
        if (!s.isSaveScreen && !s.exists[size_t(n - 1)] && s.operation < OperationCopyTarget) continue;
        if (s.previewSlot != n) loadPreview(e, n);
        s.hover = HoverSlot + i;
        break;
    }
    for (int j = 0; j < L.pages; ++j) {
        const int x = L.tabX + j * L.tabDX, y = L.tabY + j * L.tabDY;
        if (px >= x && px < x + L.tabW && py >= y && py < y + L.tabH) {
            s.hover = j + 1;
            break;
        }
    }
    const struct {
        const SaveLayout::Rect& r;
        int code;
        bool active;
    } buttons[] = {
        {L.erase, HoverDelete, true},
        {L.close, HoverClose, true},
        {L.prev, HoverPrevious, L.prev.x1 > 0},
        {L.next, HoverNext, L.prev.x1 > 0},
        {L.copy, HoverCopy, L.copy.x1 > 0},
        {L.move, HoverMove, L.move.x1 > 0},
        {L.saveTab, HoverSaveTab, L.saveTab.x1 > 0 && e.vars.s[sysval::SaveControl] == 0},
        {L.loadTab, HoverLoadTab, L.loadTab.x1 > 0},
    };
    for (const auto& b : buttons)
        if (b.active && b.r.contains(px, py)) s.hover = b.code;
    if (s.hover != 0 && s.hover != before) playSystemSound(e, 4);
}

void SaveScreenClick(Engine& e, int buttons) {
    SaveScreenState& s = ss(e);
    if (e.game.overlay != OverlaySaveLoad) return;
    const SaveLayout& L = s.layout;
    if (buttons & ButtonRight) {
        // The right button first cancels a started operation and closes the screen at the next
        // press.
        if (s.operation != OperationNone) {
            s.operation = OperationNone;
            s.source = 0;
        } else {
            CloseSaveScreen(e);
            setTransitionEffect(e, 1);
        }
        return;
    }
    if (!(buttons & ButtonLeft)) return;
    const int h = s.hover;
    auto turnPage = [&](int page) {
        // Adding L.pages first lets page -1 wrap to the last page, and the page after the last to
        // 0.
        refreshPage(e, (page + L.pages) % L.pages);
        if (s.page < 8) s.lastSavePage = s.page;
        s.lastLoadPage = s.page;
    };
    // Tab codes are the page plus 1. Reserved pages are not remembered as the save page, since
    // nothing can be saved by hand there.
    if (h >= 1 && h <= 20) {
        refreshPage(e, h - 1);
        s.lastLoadPage = s.page;
        if (s.page + 1 != L.quickPage && s.page + 1 != L.autoPage) s.lastSavePage = s.page;
        return;
    }
    switch (h) {
    case HoverDelete: s.operation = OperationDelete, s.source = 0; break;
    case HoverClose: CloseSaveScreen(e); break;
    case HoverPrevious: turnPage(s.page - 1); break;
    case HoverNext: turnPage(s.page + 1); break;
    case HoverCopy: s.operation = OperationCopySource, s.source = 0; break;
    case HoverMove: s.operation = OperationMoveSource, s.source = 0; break;
    case HoverSaveTab:
        s.operation = OperationNone;
        if (!s.isSaveScreen) switchKind(e, 1);
        break;
    case HoverLoadTab:
        s.operation = OperationNone;
        if (s.isSaveScreen) switchKind(e, 0);
        break;
    default:
        if (h >= HoverSlot) slotAction(e, h - HoverSlot);
        break;
    }
}

void SaveScreenConfirmed(Engine& e, int code) {
    SaveScreenState& s = ss(e);
    // The answer applies to the slot that the current hover code names, so the code must still be
    // that of the click.
    const int n = hoveredFile(e);
    s.confirmCode = 0;
    if (n >= 1 && n <= kSlotFiles) {
        const int i = s.hover - HoverSlot;
        switch (code) {
        case int(ConfirmCode::OverwriteSave):
            if (SaveSlot(e, n) == SaveResult::Done) buildSlotPanel(e, i);
            break;
        case int(ConfirmCode::DeleteSave): {
            std::error_code ec;
            fs::remove(slotFilePath(e, n), ec);
            if (ec) report(e, "delete " + std::to_string(n), ec.message());
            // Asked of the disk, as the remove may have failed; the summary goes only with the
            // file. Deleting the latest save also clears the stored mark.
            s.exists[size_t(n - 1)] = fileExists(slotFilePath(e, n)) ? 1 : 0;
            if (!s.exists[size_t(n - 1)]) s.summary[size_t(n - 1)].clear();
            buildSlotPanel(e, i);
            if (n == s.latestSave) {
                s.latestSave = 0;
                writeLatestSave(e);
            }
            break;
        }
        case int(ConfirmCode::Load):
            if (LoadSlot(e, n) == SaveResult::Done) CloseSaveScreen(e);
            break;
        case int(ConfirmCode::OverwriteByCopy):
            // Copied through a temporary file renamed over the target.
            copySlot(e, s.source, n);
            refreshPage(e, s.page);
            s.source = 0;
            break;
        default: break;
        }
    }
    s.operation = OperationNone;
}

void rebuildSaveScreenGraphics(Engine& e) {
    SaveScreenState& s = ss(e);
    if (e.game.overlay != OverlaySaveLoad) return;
    auto remake = [&](SaveScreenState::Picture& p) {
        // The images keep their pixels and the graphics are made again from them. The old handles
        // are overwritten without a delete, so this must run when they are gone already.
        p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1;
    };
    for (auto* p : {&s.background, &s.lit, &s.highlight, &s.frame, &s.hoverFrame, &s.latestMarker, &s.preview})
        remake(*p);
    for (auto& p : s.panels) remake(p);
}

void SaveScreenDraw(Engine& e) {
    SaveScreenState& s = ss(e);
    if (e.game.overlay != OverlaySaveLoad) return;
    const SaveLayout& L = s.layout;
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    g.setBlendMode(BlendMode::Alpha, 255);
    g.draw(ox, oy, s.background.graphic, true);
    // Takes a piece of a picture from the same coordinates as it is drawn to, so the lit and
    // highlight pictures must be laid out like the whole screen. An empty area is skipped.
    auto lit = [&](int x, int y, int w, int h, int graphic) {
        if (w > 0 && h > 0) g.drawRect(ox + x, oy + y, x, y, w, h, graphic, true);
    };
    auto litRect = [&](const SaveLayout::Rect& r, int graphic) { lit(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, graphic); };
    lit(L.tabX + s.page * L.tabDX, L.tabY + s.page * L.tabDY, L.tabW, L.tabH, s.lit.graphic);
    for (int i = 0; i < L.slotsPerPage; ++i) {
        int x = 0, y = 0;
        slotPosition(L, i, x, y);
        const int n = s.page * L.slotsPerPage + i + 1;
        g.draw(ox + x, oy + y, s.hover == HoverSlot + i ? s.hoverFrame.graphic : s.frame.graphic, true);
        if (s.exists[size_t(n - 1)] && i < int(s.panels.size())) g.draw(ox + x, oy + y, s.panels[size_t(i)].graphic, true);
        if (s.latestMarker.graphic >= 0 && n == s.latestSave)
            g.draw(ox + x + L.latestX, oy + y + L.latestY, s.latestMarker.graphic, true);
    }
    const bool ownHighlight = s.highlight.graphic >= 0;
    const int highlight = ownHighlight ? s.highlight.graphic : s.lit.graphic;
    // Has to follow the order of the codes from HoverDelete to HoverLoadTab, as the hover code
    // minus HoverDelete is the index.
    const SaveLayout::Rect* byHover[] = {&L.erase, &L.close, &L.prev, &L.next, &L.copy, &L.move, &L.saveTab, &L.loadTab};
    if (s.hover >= HoverDelete && s.hover <= HoverLoadTab) {
        g.setBlendMode(BlendMode::Alpha, ownHighlight ? 255 : 200);
        litRect(*byHover[s.hover - HoverDelete], highlight);
        g.setBlendMode(BlendMode::Alpha, 255);
    }
    if (s.operation == OperationNone && L.saveTab.x1 > 0) litRect(s.isSaveScreen ? L.saveTab : L.loadTab, s.lit.graphic);
    if (!L.thumbInPanel) g.draw(ox + L.thumbX, oy + L.thumbY, s.preview.graphic, true);
    if (s.hover >= 1 && s.hover <= 20 && s.hover - 1 != s.page) {
        const int j = s.hover - 1;
        g.setBlendMode(BlendMode::Alpha, ownHighlight ? 255 : 150);
        lit(L.tabX + j * L.tabDX, L.tabY + j * L.tabDY, L.tabW, L.tabH, highlight);
        g.setBlendMode(BlendMode::Alpha, 255);
    }
    // Tests bit 3 of the counter: 8 frames on, 8 frames off. The source states below stay lit
    // steadily and the target states blink.
    const bool blink = (e.shell.frameCounter & 8) != 0;
    switch (s.operation) {
    case OperationDelete: {
        // The system definition's own delete marking stays lit; without
        // one the delete button blinks.
        const DefRect& mark = e.system.definition.saveDeleteRect;
        if (mark.x1 != 0)
            litRect({mark.x1, mark.y1, mark.x2, mark.y2}, s.lit.graphic);
        else if (blink)
            litRect(L.erase, s.lit.graphic);
        break;
    }
    case OperationCopySource: litRect(L.copy, s.lit.graphic); break;
    case OperationMoveSource: litRect(L.move, s.lit.graphic); break;
    case OperationCopyTarget:
        if (blink) litRect(L.copy, s.lit.graphic);
        break;
    case OperationMoveTarget:
        if (blink) litRect(L.move, s.lit.graphic);
        break;
    default: break;
    }
}

} // namespace qarn
