; The keeper's words: the message window's own tags. A speaker, ruby over
; a word, a colour change, a slow passage with a wait, a page tag that
; clears the window mid-message, and characters that slide in from the left.
>#KEEPER
「この[~とうだい]灯台の灯りは、[C f84]四十年[C fff]、一度も消えたことがない」
[S 40]風が……[W 400][S 0]止んだ。[P]波の音だけが、[E 2]静かに残った。
@RETURN
