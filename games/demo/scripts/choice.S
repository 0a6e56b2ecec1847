; A choice at dawn: the keeper asks where to look, by pointer or by the
; arrow keys and Enter; the answer stays in V50.
【#KEEPER】
「さて、どこを見ようか」
@SELECT
{
<船を見る
!V50 = 1
船はゆっくりと港に向かっている。
<灯台を見上げる
!V50 = 2
灯りはまだ静かにともっている。
}
@RETURN
