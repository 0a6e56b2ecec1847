#RULE_ETC
; The fighters of the battle in the fog (battle.S starts it with
; @MAP FOG_SHADE). The first block is the player, Minato with the new lens;
; the second the fog shade. Times are in milliseconds, powers in hit points,
; multipliers in tenths. The pictures come from assets/make_battle_pictures.py.

:VORNEL
HP,300
; Guard held this close before a blow takes it at once.
GUARD_TIME,300
CHG_MAX,100
; Charge gained per tick (two frames), and lost per tick while guarding.
CHG,2,1
ATK_POW,30,70,120,180,300
; The shade's picture while a blow of level 1-5 hurts it, and for how long.
ATK_DAMAGE,BT_SHADE_HIT,BT_SHADE_HIT,BT_SHADE_HIT,BT_SHADE_HIT,BT_SHADE_HIT
ATK_DAM_TIME,300,300,400,500,700
COMBO_POS,250,130
COMBO,10,11,12,13,14,15,17,20
:

:FOG_SHADE
BG,BT_BG_FOG
; Minato tires below half his hit points; the shade tears at 60 % and
; thins out at 30 %.
CHR_L,BT_MINATO1,50,BT_MINATO2,0
CHR_R,BT_SHADE1,60,BT_SHADE2,30,BT_SHADE3,0
CHR_OFS,14,640,0
HP,900
POW,12,24
NAME,霧の影
; Only the lens at full charge (level 5) drives the shade away.
FINISH,1
; Attack 1 a quick swipe, 2 a heavy blow that pierces the guard, 3 the fog
; swelling (it makes the shade stronger when it lands).
ATK_MULTI,10,25,15
ATK_REDUCE,10,30,15
ATK_DELAY,2400,4000,3000
ATK_SP,2,2,6
ATK_SP,3,1,3
ATK_COL,$60A0FF,$FF5050,$C070FF
ATK_ANIM,FOG_CLAW,FOG_CLAW_BIG,FOG_SWELL
ATK_DAMAGE,BT_MINATO_HIT,BT_MINATO_HIT,BT_MINATO_HIT
ATK_DAM_TIME,300,500,300
DAM_L_SE,HIT,HIT,HIT
DAM_R_SE,HIT,HIT,HIT,HIT,THUNDER
SEQ,1,1,2,1,3,0
:
