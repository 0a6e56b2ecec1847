; The keeper's log at dawn: one spoken line for readers who look words up.
; With "qarn --copy-text" (or the menu item) every finished message goes to
; the clipboard, the speaker first; Ctrl+C copies the one shown, F12 keeps
; the dawn as a picture, and a game controller's A button turns the page.
!V51 = 1
【#KEEPER】
「航海日誌に書いておこう。夜明け、船が一隻」
!V51 = 2
@RETURN
