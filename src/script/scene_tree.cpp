// The scene tree: opening from "seltree", the views by level and page with
// their texts written into the background picture, drawing, hover and
// presses, starting a scene as a recollection, and closing.
#include "script/scene_tree.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "platform/graphics/pixel_ops.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "presentation/text_writers.h"
#include "presentation/transitions.h"
#include "resources/picture_loader.h"
#include "screens/system_menu.h"
#include "script/choice_pictures.h"
#include "script/interpreter.h"
#include "script/interpreter_record.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "shell/menu_labels.h"
#include "shell/state_dump.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

constexpr int kTreeMusic = 35;
constexpr uint32_t kWhite = 0xFFFFFFFF;

enum class OpenKind { Plain, Continue, Full, Other };

// Visits the pictures the tree owns. A picture added to SceneTreeState has to be added here too,
// or closeSceneTree would not release it and rebuildSceneTreeGraphics would not give it a new
// graphic.
template <class F> void eachPicture(SceneTreeState& t, F f) {
    for (TreePicture* p : {&t.background, &t.highlight, &t.mask, &t.exit, &t.exitLit}) f(*p);
    for (TreePicture& p : t.arrows) f(p);
    for (TreePicture& p : t.pages) f(p);
}

// Replaces the three pictures that depend on the view; the exit, arrow and page pictures stay. The
// mask's size becomes the hit area of every node in the view, which sceneTreeMove tests against.
void loadViewPictures(Engine& e, const std::string& name) {
    SceneTreeState& t = e.tree;
    for (TreePicture* p : {&t.background, &t.highlight, &t.mask}) releasePicture(e, *p);
    t.background = loadChoicePicture(e, name);
    t.highlight = loadChoicePicture(e, name + "_ONM");
    t.mask = loadChoicePicture(e, name + "_MASK");
    t.nodeWidth = t.mask.width;
    t.nodeHeight = t.mask.height;
}

// The index of the n-th node of a kind from `from` on (stopping at a node
// of a kind in `stops`), or -1.
int32_t nthNode(const std::vector<SceneNode>& nodes, size_t from, int32_t kind, int32_t n, int32_t stopBelow) {
    int32_t seen = 0;
    for (size_t i = from; i < nodes.size(); ++i) {
        // Tested before the kind, so the search ends at the border of the group. With stopBelow =
        // NodeEntry (3) a page mark (2) or chapter (1) ends it and scenes (4) are passed over;
        // with 0 nothing ends it early.
        if (nodes[i].kind < stopBelow) return -1;
        if (nodes[i].kind != kind) continue;
        // n counts from 0 among nodes of the kind, which is how the selection values are stored.
        if (seen++ == n) return int32_t(i);
    }
    return -1;
}

// Where the page of the chosen chapter starts: the node after the chapter,
// moved past its page-th page mark (counted on through the rest of the
// file); nodes.size() when there are not that many.
size_t pageStart(const SceneTreeState& t, int32_t chapter) {
    const std::vector<SceneNode>& nodes = t.def.nodes;
    size_t at = size_t(chapter) + 1;
    // Page 0 skips the loop and starts right after the chapter. For page 1 with a chapter at index
    // 0 and its first mark at index 4, the result is 5; the explicit step is needed because break
    // skips the loop's own increment.
    for (int32_t passed = 0; passed < t.page && at < nodes.size(); ++at)
        if (nodes[at].kind == NodePageMark && ++passed == t.page) {
            ++at;
            break;
        }
    return at;
}

// Writes into the pixels of the background image and has no way to erase. It relies on buildView
// having just loaded a fresh background, otherwise texts would pile up on older ones.
void writeNodeTexts(Engine& e) {
    SceneTreeState& t = e.tree;
    const int level = std::clamp(t.viewLevel, 0, kTreeLevels - 1);
    const int pitch = e.config.normalWindow[0];
    for (int32_t index : t.listed) {
        const SceneNode& n = t.def.nodes[size_t(index)];
        if (n.seen) {
            const std::vector<std::string> lines = descriptionLines(n.description);
            // descriptionLines returns at most kMaxDescriptionLines entries, so j stays inside the
            // layout row.
            for (size_t j = 0; j < lines.size(); ++j) {
                const DescriptionLine& place = t.def.descLayout[size_t(level)][j];
                const int x = n.x + place.x, y = n.y + place.y;
                if (place.size != 0) writeSizedGlyphText(e, t.background.image, x, y, lines[j], place.size, kWhite);
                else writeText(e, t.background.image, x, y, lines[j], pitch);
            }
            if (level == 2 && !n.thumbnail.empty()) {
                const int thumb = loadPicture(e, n.thumbnail);
                if (thumb >= 0) {
                    blitImage(e.graphics, thumb, t.background.image, n.thumbX, n.thumbY);
                    // The thumbnail's pixels are in the background now, so its image is dropped at
                    // once.
                    e.graphics.deleteImage(thumb);
                }
            }
        }
        // Outside the test for seen, so an entry not yet reached shows its count as well. Three of
        // twelve scenes seen gives "[03/12]".
        if (level == 1) {
            char count[32];
            std::snprintf(count, sizeof count, "[%02d/%02d]", int(n.seenCount), int(n.totalCount));
            writeSizedGlyphText(e, t.background.image, n.x + 304, n.y + 14, count, 20, kWhite);
        }
    }
}

// Appends to the list without clearing it, so the caller must have emptied it. The stop test comes
// before the kind test, as in nthNode, and the list ends at kMaxListedNodes even if more nodes
// match.
void listFrom(SceneTreeState& t, size_t from, int32_t kind, int32_t stopBelow) {
    const std::vector<SceneNode>& nodes = t.def.nodes;
    for (size_t i = from; i < nodes.size() && int(t.listed.size()) < kMaxListedNodes; ++i) {
        if (nodes[i].kind < stopBelow) break;
        if (nodes[i].kind == kind) t.listed.push_back(int32_t(i));
    }
}

// Turns viewLevel, selection and page into pictures and a node list, so it has to run after any
// change to those three. Level 0 lists chapters, level 1 the entries on one page of the chosen
// chapter, level 2 the scenes of the chosen entry. The order matters: pictures first, then the
// texts into the background, then its graphic.
void buildView(Engine& e) {
    SceneTreeState& t = e.tree;
    const std::vector<SceneNode>& nodes = t.def.nodes;
    // Reset first, so that a chapter or entry that is not found leaves an empty list and no page
    // controls.
    t.pageCount = 0;
    t.listed.clear();
    if (t.viewLevel == 0) {
        loadViewPictures(e, "CP01");
        listFrom(t, 0, NodeChapter, 0);
        // A chapter chosen next therefore starts on its first page. Level 2 leaves page alone, so
        // going back from the scenes returns to the same page of entries.
        t.page = 0;
    } else {
        const int32_t chapter = nthNode(nodes, 0, NodeChapter, t.selection[0], 0);
        if (chapter < 0) {
            loadViewPictures(e, "");
        } else if (t.viewLevel == 1) {
            loadViewPictures(e, nodes[size_t(chapter)].target);
            // Marks separate pages, so the first one makes two pages and each further one adds
            // one: three marks give 4. Without a mark the count stays 0, which hides the page
            // controls.
            for (size_t i = size_t(chapter) + 1; i < nodes.size() && nodes[i].kind != NodeChapter; ++i)
                if (nodes[i].kind == NodePageMark) t.pageCount = t.pageCount == 0 ? 2 : t.pageCount + 1;
            listFrom(t, pageStart(t, chapter), NodeEntry, NodeEntry);
        } else {
            // Searches from the same page start as level 1, because selection[1] counts entries on
            // that page and not in the whole chapter.
            const int32_t entry = nthNode(nodes, pageStart(t, chapter), NodeEntry, t.selection[1], NodeEntry);
            if (entry < 0) {
                loadViewPictures(e, "");
            } else {
                loadViewPictures(e, nodes[size_t(entry)].target);
                listFrom(t, size_t(entry) + 1, NodeScene, NodeScene);
            }
        }
    }
    writeNodeTexts(e);
    // The background's graphic shows the texts written into it.
    remakeGraphic(e, t.background);
}

// Loads the pictures shared by all views. Each slot is released before it is filled, so a repeated
// call does not lose the old images.
void loadFixedPictures(Engine& e) {
    SceneTreeState& t = e.tree;
    releasePicture(e, t.exit);
    releasePicture(e, t.exitLit);
    t.exit = loadChoicePicture(e, "ST_EXIT");
    t.exitLit = loadChoicePicture(e, "ST_EXIT_ONM");
    const char* arrows[4] = {"PG_L", "PG_L_ONM", "PG_R", "PG_R_ONM"};
    for (size_t k = 0; k < 4; ++k) {
        releasePicture(e, t.arrows[k]);
        t.arrows[k] = loadChoicePicture(e, arrows[k]);
    }
    // Normal buttons take slots 0 to 9 and lit ones 10 to 19: j = 2 puts PG_P3 in slot 2 and
    // PG_P3_ONM in slot 12.
    for (int j = 0; j < kTreePageButtons; ++j) {
        const std::string name = "PG_P" + std::to_string(j + 1);
        releasePicture(e, t.pages[size_t(j)]);
        releasePicture(e, t.pages[size_t(kTreePageButtons + j)]);
        t.pages[size_t(j)] = loadChoicePicture(e, name);
        t.pages[size_t(kTreePageButtons + j)] = loadChoicePicture(e, name + "_ONM");
    }
}

// The right and bottom edges are outside: x1 = 10 with w = 5 covers 10 to 14.
bool inside(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t w, int32_t h) {
    return x >= x1 && x < x1 + w && y >= y1 && y < y1 + h;
}

// The common path of the four SELTREE forms. The result tells whether the main script was moved,
// which is decided before the definition is loaded; a failed load must therefore still return
// jumped. Full only sets flags and returns before any view is built.
bool open(Engine& e, OpenKind kind, int32_t resumeAt = 0) {
    SceneTreeState& t = e.tree;
    ScriptSlot& main = e.scriptSlots[size_t(kMainSlot)];
    bool jumped = false;
    if (kind == OpenKind::Plain) {
        t.savedScript = main.name;
        t.savedBlockDepth = e.interp.blockDepth;
        t.savedPosition = resumeAt;
    } else if (kind == OpenKind::Continue) {
        // The remembered position is restored only when there is one and
        // the jump to its script worked.
        if (!t.savedScript.empty() && jumpToScript(e, t.savedScript) == 0) {
            jumped = true;
            e.interp.blockDepth = t.savedBlockDepth;
            // main refers to the slot itself, so codeLength is read after the jump and belongs to
            // the script now loaded. A position outside it is ignored, and the script stays where
            // the jump left it.
            if (t.savedPosition >= 0 && t.savedPosition <= main.codeLength) main.position = t.savedPosition;
        }
    }
    if (loadScript(e, "seltree", kDefinitionSlot) != 0) return jumped;
    // An open tree is closed before its definition is replaced, which also releases its pictures.
    // The saved view is not touched by that.
    if (t.open) closeSceneTree(e);
    t.def = parseSceneTree(e.scriptSlots[size_t(kDefinitionSlot)].strings);
    for (const SceneTreeProblem& p : t.def.problems) reportRuntime(e, p.whyUtf8, p.line);
    for (SceneNode& n : t.def.nodes) {
        // The write comes before the read below, so the node counts as seen at once. The parser
        // has limited the flag to 0 through kMaxTreeFlag.
        if (kind == OpenKind::Full) writeVar(e, uint16_t(varaddr::E + n.flag), 1);
        n.seen = readVar(e, uint16_t(varaddr::E + n.flag)) != 0;
    }
    if (kind == OpenKind::Full) return jumped;
    // Needs the seen marks set above, and must run before buildView, which writes the counts into
    // the picture.
    countScenes(t.def.nodes);
    t.viewLevel = 0;
    t.selection = {};
    t.page = 0;
    buildView(e);
    loadFixedPictures(e);
    t.open = true;
    // The saved view replaces the chapter view just built. Until a scene has been started the
    // saved values are all 0, which is the chapter view again.
    if (kind == OpenKind::Continue) {
        t.viewLevel = t.savedLevel;
        t.selection = t.savedSelection;
        t.page = t.savedPage;
        buildView(e);
    }
    e.vars.s[sysval::SaveControl] = 1;
    UpdateMenuState(e, 1);
    endMessagePage(e);
    t.hover = 0;
    e.game.mode = ModeSceneTree;
    playMusic(e, kTreeMusic);
    updateScreen(e, 2);
    return jumped;
}

// Leaves the tree for a scene. The target is a script name with an optional label after the first
// dot: "S01.END" gives script "S01" and label "END", while "S01" gives the whole name and no
// label.
void startScene(Engine& e, const SceneNode& n) {
    SceneTreeState& t = e.tree;
    t.savedLevel = 2;
    t.savedSelection = t.selection;
    t.savedPage = t.page;
    const size_t dot = n.target.find('.');
    const std::string script = n.target.substr(0, dot);
    const std::string label = dot == std::string::npos ? std::string() : n.target.substr(dot + 1);
    // The jump comes before anything is closed, so when it fails the tree stays open as it was.
    if (jumpToScript(e, script, true) != 0) return;
    closeSceneTree(e);
    resetBacklog(e);
    playMusic(e, -500);
    e.vars.s[sysval::PlayKind] = PlayRecollection;
    e.vars.s[sysval::WindowSetting] = 0;
    if (!label.empty()) jumpToLabel(e, label);
    showBackground(e, "S000", 3, false);
    MenuBar& bar = e.platform.menuBar();
    // Both tests are needed: a second recollection must not add the entry twice.
    if (bar.contains(menu_label::Quit) && !bar.contains(menu_label::EndRecollection))
        bar.add(menu_label::EndRecollection, Codepage::Gbk, menu_label::Quit);
    // Set after closeSceneTree, which calls UpdateMenuState with 0; the value 2 has to come last.
    e.vars.s[sysval::SaveControl] = 2;
    UpdateMenuState(e, 2);
}

// A picture without a graphic (-1) is skipped, so the rest of the frame is still drawn.
void drawAt(Engine& e, const TreePicture& p, int x, int y, bool transparent) {
    if (p.graphic >= 0) e.graphics.draw(e.shell.drawOffsetX + x, e.shell.drawOffsetY + y, p.graphic, transparent);
}

} // namespace

void openSceneTree(Engine& e, int32_t resumeAt) { open(e, OpenKind::Plain, resumeAt); }
bool continueSceneTree(Engine& e) { return open(e, OpenKind::Continue); }
void openWholeSceneTree(Engine& e) { open(e, OpenKind::Full); }
void openSceneTreeOnly(Engine& e) { open(e, OpenKind::Other); }

void rebuildSceneTreeGraphics(Engine& e) {
    if (!e.tree.open) return;
    // Called when the tree's graphics are new or were all dropped with
    // every other graphic: the old handles are not deleted.
    eachPicture(e.tree, [&](TreePicture& p) { p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1; });
}

void closeSceneTree(Engine& e) {
    SceneTreeState& t = e.tree;
    if (!t.open) return;
    // Cleared first, so that a call to rebuildSceneTreeGraphics during the rebuild below returns
    // at once and makes no graphics for pictures about to be released.
    t.open = false;
    // The rebuild drops every graphic, the tree's among them.
    eachPicture(t, [](TreePicture& p) { p.graphic = -1; });
    rebuildAllGraphics(e, false);
    endSkipAfterChoice(e);
    stopEffectChannel(e, 0);
    forgetLoopEffectName(e);
    // The graphic handles are already -1 here, so releasing cannot delete a handle that the
    // rebuild has given to something else.
    eachPicture(t, [&](TreePicture& p) { releasePicture(e, p); });
    if (e.game.mode == ModeSceneTree) e.game.mode = ModePlay;
    t.hover = 0;
    UpdateMenuState(e, 0);
    updateScreen(e, 2);
}

void drawSceneTree(Engine& e) {
    SceneTreeState& t = e.tree;
    if (!t.open) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    drawAt(e, t.background, 0, 0, false);
    for (size_t k = 0; k < t.listed.size(); ++k) {
        const SceneNode& n = t.def.nodes[size_t(t.listed[k])];
        // Unseen nodes are covered by the mask. hover counts listed nodes from 1, since 0 means
        // nothing is under the pointer.
        if (!n.seen) drawAt(e, t.mask, n.x, n.y, true);
        else if (t.hover == int32_t(k) + 1) drawAt(e, t.highlight, n.x, n.y, true);
    }
    drawAt(e, t.hover == HoverExit ? t.exitLit : t.exit, t.def.exitX1, t.def.exitY1, true);
    if (t.pageCount == 0) return;
    drawAt(e, t.arrows[t.hover == HoverPrevPage ? 1 : 0], t.def.arrowPrev.x, t.def.arrowPrev.y, true);
    drawAt(e, t.arrows[t.hover == HoverNextPage ? 3 : 2], t.def.arrowNext.x, t.def.arrowNext.y, true);
    for (int j = 0; j < kTreePageButtons; ++j) {
        // The button of the current page stays lit without the pointer on it.
        const bool lit = t.hover == HoverPageButton + j || t.page == j;
        drawAt(e, t.pages[size_t(lit ? kTreePageButtons + j : j)], t.def.pageButton[size_t(j)].x,
               t.def.pageButton[size_t(j)].y, true);
    }
}

// Recomputes hover from the pointer position. The first hit wins, in the order nodes, exit button,
// page controls, so a listed node covers a button beneath it.
void sceneTreeMove(Engine& e) {
    SceneTreeState& t = e.tree;
    const int32_t x = e.shell.mouseX, y = e.shell.mouseY;
    t.hover = 0;
    if (!t.open || x < 0 || y < 0 || x >= e.shell.screenWidth || y >= e.shell.screenHeight) return;
    for (size_t k = 0; k < t.listed.size(); ++k) {
        const SceneNode& n = t.def.nodes[size_t(t.listed[k])];
        // Leaving out unseen nodes here is what keeps them from being opened, as sceneTreePress
        // goes by hover and does not test seen itself.
        if (n.seen && inside(x, y, n.x, n.y, t.nodeWidth, t.nodeHeight)) {
            t.hover = int32_t(k) + 1;
            return;
        }
    }
    const SceneTreeDefinition& d = t.def;
    if (x >= d.exitX1 && x < d.exitX2 && y >= d.exitY1 && y < d.exitY2) {
        t.hover = HoverExit;
        return;
    }
    if (t.pageCount == 0) return;
    // One size serves both arrows, and likewise pages[0] gives the size for all page buttons.
    const int32_t aw = t.arrows[0].width, ah = t.arrows[0].height;
    if (inside(x, y, d.arrowPrev.x, d.arrowPrev.y, aw, ah)) t.hover = HoverPrevPage;
    else if (inside(x, y, d.arrowNext.x, d.arrowNext.y, aw, ah)) t.hover = HoverNextPage;
    else
        for (int j = 0; j < kTreePageButtons; ++j)
            if (inside(x, y, d.pageButton[size_t(j)].x, d.pageButton[size_t(j)].y, t.pages[0].width,
                       t.pages[0].height)) {
                t.hover = HoverPageButton + j;
                return;
            }
}

// Acts on the hover value left by the last sceneTreeMove, not on coordinates. The exit button or a
// right press goes up one level, and closes the tree at the chapters.
void sceneTreePress(Engine& e, int bits) {
    SceneTreeState& t = e.tree;
    if (!t.open) return;
    if (t.hover == HoverExit || (bits & 2)) {
        if (t.viewLevel == 0) return closeSceneTree(e);
        t.viewLevel -= 1;
        return buildView(e);
    }
    if (!(bits & 1)) return;
    if (t.hover >= HoverPageButton && t.hover < HoverPageButton + kTreePageButtons) {
        t.page = t.hover - HoverPageButton;
        return buildView(e);
    }
    if (t.hover == HoverPrevPage || t.hover == HoverNextPage) {
        const int32_t count = std::max(1, t.pageCount);
        // Wraps at both ends: with 3 pages, back from page 0 leads to 2, and forward from 2 leads
        // to 0.
        t.page = t.hover == HoverPrevPage ? (t.page <= 0 ? count - 1 : t.page - 1) : (t.page + 1 >= count ? 0 : t.page + 1);
        return buildView(e);
    }
    // buildView does not reset hover, so the value may stem from the view before and is checked
    // against the current list.
    if (t.hover < 1 || size_t(t.hover) > t.listed.size()) return;
    if (t.viewLevel < 2) {
        // Stored under the level being left, before viewLevel moves on; hover 1 becomes selection
        // 0.
        t.selection[size_t(t.viewLevel)] = t.hover - 1;
        t.viewLevel += 1;
        return buildView(e);
    }
    // A copy, so the node stays valid whatever the jump and the closing do to the list.
    const SceneNode node = t.def.nodes[size_t(t.listed[size_t(t.hover - 1)])];
    startScene(e, node);
}

void sceneTreeRelease(Engine&, int) {}

void appendSceneTreeState(std::string& out, const Engine& e) {
    const SceneTreeState& t = e.tree;
    out += std::string("  \"sceneTree\": {\"open\": ") + (t.open ? "true" : "false") +
           ", \"level\": " + std::to_string(t.viewLevel) + ", \"selection\": [" + std::to_string(t.selection[0]) +
           ", " + std::to_string(t.selection[1]) + "], \"page\": " + std::to_string(t.page) +
           ", \"pageCount\": " + std::to_string(t.pageCount) + ", \"hover\": " + std::to_string(t.hover);
    // The hover codes for buttons start at 100, above the 50 nodes a view can list, so they give
    // -1 here.
    const int32_t hovered = t.hover >= 1 && size_t(t.hover) <= t.listed.size() ? t.listed[size_t(t.hover - 1)] : -1;
    out += ", \"hoveredNode\": " + std::to_string(hovered) + ", \"listed\": [";
    for (size_t k = 0; k < t.listed.size(); ++k) {
        const SceneNode& n = t.def.nodes[size_t(t.listed[k])];
        out += k ? ", " : "";
        out += "{\"node\": " + std::to_string(t.listed[k]) + ", \"kind\": " + std::to_string(n.kind) +
               ", \"seen\": " + (n.seen ? "true" : "false") + ", \"seenCount\": " + std::to_string(n.seenCount) +
               ", \"totalCount\": " + std::to_string(n.totalCount) + "}";
    }
    out += "], \"nodes\": " + std::to_string(t.def.nodes.size()) + ", \"savedScript\": ";
    appendJsonString(out, toUtf8(t.savedScript));
    out += "},\n";
}

} // namespace qarn
