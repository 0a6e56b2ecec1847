; A keepsake of the night: from here on a save shows the picture
; "keepsake" in its slot, or the screen itself while the game has none.
; The quick save (key S) and quick load (key L) keep their files in the
; game's "save" folder.
@SAVE_THMB keepsake
@RETURN
