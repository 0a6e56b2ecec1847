; Dawn: the end of the demo, the sky turned orange.
@BG SF80
!V40 = V21 * 2
夜が明けた。
@CALL keeper_log
海の向こうに船が見える。
@CALL transitions
@SLEEP 100
!V41 = 1
@CALL choice
@CALL keepsake
@CALL credits
; The end of the story: @STOP only ends the frame, so the script holds
; here instead of running into its end, which has no caller to return to.
@LOOP V0 = V0
{
@STOP
}
