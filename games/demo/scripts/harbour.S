; The harbour below the lighthouse: the harbour theme (music 1, a WADY
; track of music/), the sea as a loop effect and the harbour bell.
@MUSIC 1
@SELOOP WAVES,0
@SE BELL
@RETURN
