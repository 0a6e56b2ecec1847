; The system shell: from here on the story may be saved, so the window's
; menu bar lights its entries and a right click opens the menu (hide the
; window, skip, auto, log). The W key switches between the window and the
; maximized screen; the questions the game asks take their texts from _sys_mes.
@SAVECTRL 0
!V30 = 1
@RETURN
