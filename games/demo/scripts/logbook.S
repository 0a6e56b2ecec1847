; The keeper's logbook: the quick buttons above the window and the backlog.
; The third page names the buttons; the wheel (or Page Up) steps back
; through the pages in the window with their names and pictures, the third
; button (or Backspace) opens the list with a replay button per voice.
@BG S123
>#KEEPER
「航海日誌には、毎晩の空を書いておく」
「風向き、雲、波の高さ……読み返せば、昔の夜が戻ってくる」
窓の上の丸いボタンは、左から スキップ・窓消し・ログ・オート・Ｑセーブ・Ｑロード・セーブ・ロード。
@RETURN
