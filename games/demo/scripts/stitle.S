; The title screen: the picture "TITLE", the title music (track 1) and the
; menu, a click map (":TITLE" in _MAP, type 3: every button has its own
; normal, hovered, chosen and disabled picture). "つづきから" and "ロード"
; are disabled while no save exists (S24). The engine comes back here
; whenever the player returns to the title.
@TITLEMODE 1
@BG TITLE,1
@MUSIC 1
:MENU
@CLICKMAP TITLE
{
<はじめから
@MUSIC -30
@TITLEMODE 0
@SAVECTRL 0
@JMP story
<(S24 = 0)つづきから
; The load screen opens on the page of the newest save, which carries the
; "最新" mark.
@LOAD 0
<(S24 = 0)ロード
@LOAD 0
<設定
@CONFIG
<おまけ
@VIEWER 1
<シーン選択
@SELTREE
<終了
@EXITGAME
}
; Back from a screen (or the end of the game refused): the menu again.
@GO MENU
