; Credits: a sparkle over the dawn holds the story while it twinkles, then
; the staff roll rises over the dark screen, a line every 49 frames
; (interval 808 = 8080 ms at 166 a frame), 40 pixels high, then fades out
; and the story goes on.
@MANPU SPARKLE,0
@ROLLMODE 1,320,808
夜明けの灯台
原作　QARN
灯台守　灯台守
主人公　#HERO
@ROLLMODE 0
!V42 = 1
@RETURN
