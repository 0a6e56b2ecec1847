#RULE_ETC
; The system definition file: layout and behaviour of the system screens.
; Positions are pixels of the 1024 x 768 screen and match the pictures of
; assets/make_system_pictures.py and the buttons of config.txt.

; Configuration screen: sliders show the knob "sys_cfg3"; the window sample
; is button 82's part of the lit picture, drawn at the window opacity.
VOLUME_KNOB,0
TW_SAMPLE_TYPE,1
; Text speed: five choices of 62 x 34 (slow, normal, fast, faster, at once);
; the first start uses choice 1 of config.txt's default text speed.
TEXT_SPD,5,1,62,34,210,166,60,278,166,140,346,166,200,414,166,240,482,166,255
; The bottom row (buttons 64-70) shows the marker "CFG_OM1" around the
; hovered button instead of its hovered picture.
CFG_OM,64,7,1,-4,-4

; Volume bars 0-5 (200 x 28) with their - and + buttons and a mute button
; each; the top value is also the volume at the first start.
VOL_BAR_SIZE,200,28
VOL_BTN_SIZE,28,28
VOL_BTN-,-34,0
VOL_BTN+,206,0
VOL_MUTE_SIZE,42,28
VOL_SET,0,728,150,255,970,150
VOL_SET,1,728,194,200,970,194
VOL_SET,2,728,238,255,970,238
VOL_SET,3,728,282,220,970,282
VOL_SET,4,728,326,180,970,326
VOL_SET,5,728,370,200,970,370
VOL_MASTER,0
VOL_BGM,1
VOL_CV,2
VOL_SE,3
VOL_LPSE,4
VOL_SYS,5
; The background voice follows the voice bar.
VOL_BGCV,2
; Test buttons: the voices of the three speakers in turn, the bell, the waves.
VOL_TEST_SIZE,130,34
VOL_TEST_CV,604,420,AKA001,GEN001,KAI001
VOL_TEST_SE,744,420,BELL
VOL_TEST_LPSE,884,420,WAVES

; Voice volume per speaker: a voice whose name begins with the filter's
; name follows its bar; the button beside it silences that speaker.
FILTER_MATCH,1
FILTER_VOLUME,200,28,124,0
FILTER_BUTTON,42,28,366,0,366,0
FLT00,AKA,604,520,255
FLT01,GEN,604,564,255
FLT02,KAI,604,608,255

; Save screen: while deleting, the hint under the title is lit.
SAVE_DEL_RECT,44,62,300,84

; Quick buttons: their own hovered pictures "B", lifted by 2 pixels.
QB_TYPE,0
QB_OM_OFS,0,-2

; Backlog list: up and down buttons with their hovered pictures, the
; exit button at the bottom right.
BLOG_TYPE,0
BLOG_EXIT,880,700,1000,744
