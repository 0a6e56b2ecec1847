#RULE_VIEWER
; The extras ("おまけ"), opened from the title with @VIEWER 1.
;   page 1  the extras menu          page 4  the music room
;   page 2  the gallery              page 5  the characters
;   page 3  the recollections
; Every page has the same side bar on the right: the page tabs (M1-M5),
; a small music player (TRACKS and its buttons) and the way back to the
; title (EXIT; a right click does the same). Rectangles are x1,y1,x2,y2,
; their right and bottom edges outside. The pictures come from
; assets/make_viewer_pictures.py, which uses the same numbers.

:VIEW_0
{
M1:800,92,1008,136
M2:800,142,1008,186
M3:800,192,1008,236
M4:800,242,1008,286
M5:800,292,1008,336
EXIT:800,704,1008,752
; The player: the title of the current track, previous / play-stop /
; pause-resume / next. The tracks of the later chapters stay locked for
; the previous / next buttons until the story has reached them.
TRACKS:800,616,TRK01,TRK02,TRK03,TRK04,TRK05
TR_PREV:800,656,852,696
PLAY:852,656,904,696
PAUSE:904,656,956,696
TR_NEXT:956,656,1008,696
TR_LIMITED:3,3
TR_LIMITED:4,4
TR_LIMITED:5,5
}

; ---- Page 1: the menu. A plain page; its buttons are the side bar's tabs.
:VIEW_1
{
TYPE:2
SET:1
GRA:VIEW_MENU,VIEW_MENU_S,VIEW_MENU_H
}
{
}

; ---- Page 2: the gallery. Field 0 of an entry is its thumbnail, the rest
; its pictures; a picture counts once the story has shown it. EV02 has
; three pictures, one for each way through the storm. The view goes round
; the seen pictures of an entry (LOOP); a right click ends it.
:VIEW_2
{
TYPE:0
SET:1
GRA:VIEW_GAL,VIEW_GAL_S,VIEW_GAL_H
THM_SIZE:256,192
1:96,120
2:432,120
3:96,400
4:432,400
PLATE:VIEW_PLATE
PLATE2:VIEW_PLATE2
CAPTION:200,636
CAP_FONTSIZE:0
; The completion: the picture "percent" + three digits on the page.
PER_NUM:100
PER_POS:520,626
; Seen / all under each thumbnail, right-aligned to its right edge.
SABUN_TYPE:2
SABUN_FONTSIZE:16
SABUN_POS:256,204
LOOP:1
}
{
0:TH_EV01,EV01
0:TH_EV02,EV02A,EV02B,EV02C
0:TH_EV03,EV03
0:TH_EV04,EV04
}

; ---- Page 3: the recollections. Each chapter opens with the flag its
; story sets on entering it (E1-E5) and runs again as a call; its end
; comes back here. Fields: flag, script, caption, card picture.
:VIEW_3
{
TYPE:1
SET:1
GRA:VIEW_REC,VIEW_REC_S,VIEW_REC_H
THM_SIZE:680,104
1:64,96
2:64,212
3:64,328
4:64,444
5:64,560
PLATE:REC_PLATE
CAPTION:64,692
CAP_FONTSIZE:0
; Chapters read, as "seen / all" with the digit strip.
PER_NUM:VIEW_DIGITS
PER_POS:620,34
PER_MPOS:676,34
}
{
0:1,ch1_harbour,港に着いたミナトは、アカリとカイに出会う。,TH_CH1
0:2,ch2_lighthouse,ゲンゾウと古い航海日誌。塔へ登るか、手伝うか。,TH_CH2
0:3,ch3_storm,嵐で灯りが消える。暗い塔を登って灯室へ。,TH_CH3
0:4,ch4_fog,海から霧の影が立ち上がる。,TH_CH4
0:5,ch5_dawn,新しいレンズに灯がともる。,TH_CH5
}

; ---- Page 4: the music room. The numbered positions are the tracks 1-5
; (the music numbers of @MUSIC); the player's previous / next buttons
; step through all of them here.
:VIEW_4
{
TYPE:3
GRA:VIEW_MUS,VIEW_MUS_S,VIEW_MUS_H
THM_SIZE:680,80
1:64,120
2:64,216
3:64,312
4:64,408
5:64,504
PREV:800,656,852,696
NEXT:956,656,1008,696
}

; ---- Page 5: the characters. Up to three on the stage (left, centre,
; right); for the selected place the rows step through the character, the
; costume, the face and the stage. The sprite of a choice is "#" + prefix
; + costume + face, as the sprite sets define them. Kai joins the story
; in the storm: he stays "？？？" until E3. The talk switch shows the file
; "メッセージ.txt" of the game folder in the message window.
:VIEW_5
{
TYPE:4
SET:3
GRA:港,BG_HARBOUR,灯台守の部屋,BG_ROOM,灯室,BG_LAMPROOM,夜明けの岬,BG_DAWN
AXIS_BTN:20,186,352,16,150,44
CHARA:アカリ,#AKARI,ゲンゾウ,#GENZO,カイ,#KAI
CHR_PANEL:784,0
CHR_TXT_OFS:6
CHR_DARK:0,0,0,96
SEL_Y:362,416,470,524,32
SEL_X:800,840,972,36
TEXTWIN:800,566,900,604
HIDE:908,566,1008,604
}
{
BODY:普段着,_A_,雨合羽,_B_
FACE:普通,NORMAL,笑顔,SMILE,悲しい,SAD,驚き,SURPRISED
}
{
BODY:コート,_C_
FACE:普通,NORMAL,笑顔,SMILE,怒り,ANGRY
}
{
BODY:作業着,_W_
FACE:普通,NORMAL,笑顔,SMILE,心配,WORRIED
CONDITION:3
}
