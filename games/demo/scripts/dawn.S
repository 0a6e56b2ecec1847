; Dawn: the end of the demo, the sky turned orange.
@BG SF80
!V40 = V21 * 2
夜が明けた。
海の向こうに船が見える。
@SLEEP 100
!V41 = 1
@CALL credits
@STOP
