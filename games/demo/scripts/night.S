; The night at the lighthouse, under a deep blue sky.
@BG S016
@CALL message
@CALL logbook
【#KEEPER】
「今夜も灯りをともそう」
#HERO は階段を上った。\
塔のてっぺんは風が強い。
!V30 = V21 / 5
@IF V30 = 3 @JMP dawn
夜はまだ終わらない。
; The end of the story: @STOP only ends the frame, so the script holds
; here instead of running into its end, which has no caller to return to.
@LOOP V0 = V0
{
@STOP
}
