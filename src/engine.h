// The engine object: every subsystem's record in one place, passed
// explicitly to every operation. Nothing of the engine lives in globals, so a
// test can build as many engines as it likes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/backlog.h"
#include "presentation/message_window.h"
#include "presentation/window_parts.h"
#include "script/interpreter.h"
#include "script/variable_banks.h"
#include "shell/engine_options.h"
#include "shell/shell_state.h"
#include "devtools/logs.h"
#include "devtools/not_built.h"
#include "resources/archives.h"
#include "resources/set_expansion.h"
#include "screens/global_data.h"
#include "screens/save_load.h"
#include "script/script_slot.h"
#include "script/script_errors.h"
#include "shell/folders.h"
#include "resources/game_config.h"
#include "shell/settings.h"
#include "presentation/glyph_atlas.h"
#include "presentation/glyph_canvas.h"
#include "presentation/image_store.h"
#include "presentation/layer_caches.h"
#include "presentation/layer_state.h"
#include "presentation/transition_state.h"
#include "presentation/manga_symbols.h"
#include "presentation/staff_roll.h"
#include "minigames/battle_state.h"
#include "script/scene_tree_state.h"
#include "resources/movies.h"
#include "screens/config_screen_state.h"
#include "screens/dpi_scale.h"
#include "screens/system_menu_state.h"
#include "screens/viewer_state.h"
#include "shell/bitmap_font.h"
#include "shell/player_services.h"
#include "sound/sound_state.h"

namespace qarn {

struct Engine {
    explicit Engine(Platform& p) : platform(p) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform;
    ShellState shell;
    GameModeState game;
    VariableBanks vars;
    Random random;
    EngineOptions options;
    MessageWindowState message;
    BacklogState backlog;
    // The quick buttons and the system pictures around the message window.
    WindowPartsState windowParts;
    InterpreterState interp;
    ChoiceState choice;
    ScriptErrorSink scriptErrors;
    // What the platform is asked for when it starts (entry step 4).
    WindowOptions windowOptions;
    Graphics graphics;
    // The game folder: configuration, settings, archives, code slots, logs.
    GameConfig config;
    SettingsStore settings;
    GameFolders folders;
    ArchiveSet archives;
    ScriptSlots scriptSlots;
    DefinitionSets sets;
    GlobalDataState globalData;
    // Slot files, quick and automatic saves, the save/load screen.
    SaveScreenState saveScreen;
    LogState logs;
    // The not-built hooks already reported in this run.
    NotBuiltLog notBuilt;
    // Pictures, media files, the image store and text.
    MediaFiles media;
    FullScreenAnimation animation;
    ImageStore imageStore;
    LayerCaches layerCaches;
    // Background, sprites, objects, overlay and face.
    LayerState layers;
    // The running transition, the rule image and mask, the shake.
    TransitionState transition;
    // The manga symbols of the five group slots, and the staff roll.
    SymbolState symbols;
    StaffRollState roll;
    // The battle mini-game.
    BattleRecord battle;
    // The scene-selection tree.
    SceneTreeState tree;
    ScreenDpi dpi;
    GlyphCanvas canvas;
    GlyphAtlas glyphs;
    BitmapFont bitmapFont;
    // Clipboard text, screenshots, the pad, developer mode.
    PlayerServicesState players;
    // Music, voices, effects, loops and the music stream.
    SoundState sound;
    // The system definition files, dialog, pop-up menus and screen mode.
    SystemShellState system;
    // The extras viewer: the gallery list, the open page, the picture view.
    ViewerState viewer;
    // The configuration screen.
    ConfigScreenState configScreen;
};

} // namespace qarn
