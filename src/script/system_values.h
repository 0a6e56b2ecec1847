// Names of the system values, bank S (S0-S999): the engine's shared state
// that scripts can read and write. Only the slots the engine itself reads or
// writes are named; the numbers are where the banks and saved games store
// them, so they never change. Add a name here (in number order) before code
// touches a new slot.
#pragma once

namespace qarn::sysval {

constexpr int SaveControl = 0;      // 0 free, 1 no quick save, 2 save/load greyed, 3 no saving
constexpr int PlayKind = 1;         // PlayKind: title, story, recollection
constexpr int LoopDuck = 2;         // tenths by which loop effects duck under a voice
constexpr int NoShortening = 3;     // effects and waits are never shortened
constexpr int MouseButtons = 5;     // the buttons held, as the input step saw them
constexpr int NamesChanged = 6;     // a player name differs from its default
constexpr int NameEntryDone = 7;    // cleared when the game variables are reset
constexpr int SkipMirror = 8;       // mirror of the skip mode
constexpr int SingleStep = 10;      // every script step ends the frame
constexpr int TransitionSpeed = 11; // speed of the blinds, irises and mask dissolves (0-4), 0 again when a transition ends
constexpr int MediaWaitRule = 12;   // how a running movie or sequence holds the script
constexpr int WindowSetting = 14;   // message-window setting of TW_SET
constexpr int ColourFilter = 15;    // colour filter of the composed picture
constexpr int PacingReport = 16;    // the frame pacing the loop chose
constexpr int StaffRollMusic = 17;  // the staff roll runs: music plays once
constexpr int TransitionCut = 19;   // the player cut the running transition short
constexpr int ForcedAuto = 20;      // forced auto level: clicks do not advance
constexpr int DecideAnimation = 22; // choice decide animation: 1-4 its length, other values none
constexpr int NoSaves = 24;         // 1 when no slot file exists
constexpr int NegativeFlag = 26;    // the composed picture is drawn as a negative
constexpr int SkipAnimationLock = 28; // 1: a click does not skip full-screen animations
constexpr int DefaultAppearance = 23; // appearance effect of message characters without an E tag
constexpr int StepCredit = 29;      // extra script records allowed this frame
constexpr int TextColours = 30;     // S30-S37: the eight configured text colours
constexpr int ReadTextColour = 31;  // colour of text already read (with G54)
constexpr int ChoiceTextColour = 32; // colour of a choice's text
constexpr int ChoiceHoverColour = 33; // colour of the hovered choice's text
constexpr int OverlayPass = 18;    // pass of the overlay: 0 above the sprites, 1 above the background, 2 above the window
constexpr int LoadTextColour = 36;   // colour of the slot texts on the load screen
constexpr int SaveTextColour = 37;   // on the save screen
constexpr int AnimFrameRate = 39;   // frame rate of ANIM sequences, 30 when 0
constexpr int ClearNameAtCls = 40;  // 1: CLS hides the speaker's name
constexpr int DrawPattern = 50;    // draw order of the sprite group (0-4, above 4 slot order)
constexpr int GroupYTable = 55;     // S55-S69: sprite-group y positions, every group size in turn
constexpr int GroupXTable = 70;     // S70-S84: sprite-group x positions, every group size in turn
constexpr int GroupAlphas = 170;    // S170-S174: initial alphas of the group positions
// S182-S195: the message window's geometry.
constexpr int ClickMarkX = 182;     // click-wait mark x, y (window types 1 and 2)
constexpr int ClickMarkY = 183;
constexpr int WindowX = 184;        // message window x, y on the screen
constexpr int WindowY = 185;
constexpr int TextX = 186;          // text area x, y inside the window
constexpr int TextY = 187;
constexpr int TextAreaWidth = 188;
constexpr int TextAreaHeight = 189;
constexpr int LineColumns = 190;    // C: full-width positions a line
constexpr int WindowLines = 191;    // L: lines a window
constexpr int CharacterPitch = 192; // P
constexpr int LinePitch = 193;      // Q
constexpr int NameX = 194;          // name position inside the window
constexpr int NameY = 195;
constexpr int ObjectRecords = 200;  // S200-S455: eight words per object (OBJ fills from the second)
constexpr int TextPitchX = 192;      // message window character pitches (divisors)
constexpr int TextPitchY = 193;
constexpr int BodySelectors = 700;  // S700-S799: the body chosen for each costume prefix (0 none)
constexpr int MessageWindowType = 803; // 0 normal, 1 full screen, 2 custom (-1 none chosen yet)
constexpr int CurrentMusic = 808;   // the music number now playing, saved with a game
constexpr int SkipPermission = 809; // the current message was read before: skip may switch on

} // namespace qarn::sysval
