; Transitions between the colour skies of the night and the dawn: a fade,
; a fast iris, a shake, a cross-fade and fast blinds, ending on the dawn.
@BG S016,1
!S11 = 1
@BG SF80,17
@SHAKE 0,6,40
@BG S016,300
!S11 = 1
@BG SF80,11
@RETURN
