; The keeper's room as a click map: ch2_lighthouse calls it with
; @CALL clickmap. Minato looks around until he takes the door; the top
; drawer holds a key that opens the old chest (its area only answers once
; the key is found). On return V111 says what was found: 1 the key only,
; 2 the lens shard from the chest. The scene tree starts it at REPLAY and
; gets the player back into the tree when it is over.
!V111 = 0
!V114 = 0
@GO LOOK
:REPLAY
!V111 = 0
!V114 = 1
:LOOK
@CLICKMAP ROOM
{
<窓
丸い窓の向こうで、夕暮れの海に霧が集まりはじめている。
今夜は荒れそうだ。
<海図
壁の古い海図。岬の先の赤い丸は、この灯台だ。
<航海日誌
棚には航海日誌が並んでいる。背表紙はどれも潮で色あせている。
<(V111 = 0)引き出し
!V111 = 1
@SE DOOR
引き出しの奥に、小さな真鍮の鍵があった。どこの鍵だろう？
<(V111 = 1)古い箱
!V111 = 2
@SE CHIME
鍵を差しこむと、古い箱のふたが開いた。
中で、割れたレンズの欠片が青く光っている。
<扉
@GO DONE
}
@GO LOOK
:DONE
そろそろゲンゾウさんのところへ戻ろう。
@IF V114 = 1 @SELTREE CONTINUE
@RETURN
