#RULE_SPR
; The demo's characters. Each block gives one character's bodies (the
; costumes) and faces; a set is named "#" + prefix + body + face, so the
; block of AKARI makes #AKARI_A_NORMAL ... #AKARI_B_SURPRISED. The face
; pictures lie over the head at the offset given with them.
; Costume changes: the prefixes are numbered in this order from 0, and
; system value S700 + n picks body number S700 + n (from 1) of prefix n for
; every name that holds the prefix, so !S700 = 2 dresses Akari in her
; raincoat wherever a script names _A_, and !S700 = 0 undoes it.
PREFIX:AKARI,
{
BODY:_A_,AKARI_A
BODY:_B_,AKARI_B
FACE:NORMAL,AKARI_F_NORMAL,96,84
FACE:SMILE,AKARI_F_SMILE,96,84
FACE:SAD,AKARI_F_SAD,96,84
FACE:SURPRISED,AKARI_F_SURPRISED,96,84
}
PREFIX:GENZO,
{
BODY:_C_,GENZO_C
FACE:NORMAL,GENZO_F_NORMAL,96,70
FACE:SMILE,GENZO_F_SMILE,96,70
FACE:ANGRY,GENZO_F_ANGRY,96,70
}
PREFIX:KAI,
{
BODY:_W_,KAI_W
FACE:NORMAL,KAI_F_NORMAL,96,84
FACE:SMILE,KAI_F_SMILE,96,84
FACE:WORRIED,KAI_F_WORRIED,96,84
}
#END
