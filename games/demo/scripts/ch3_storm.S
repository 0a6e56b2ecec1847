; Chapter 3, the storm night: Kai hauls up the boats; Akari changes into
; her raincoat (body substitution: the scripts keep naming _A_); the climb
; (a scrolling picture); the new lens turns (a background animation);
; lightning, a shake, the lamp fails (the short movie); the dark lamp in
; three variants of the event picture by the first choice.
!E3 = 1
; The first choice (V101); a replay of this chapter alone takes it from the
; flags, Genzo's side when both were ever taken.
@IF V101 = 0 !V101 = 1 + E13
!S700 = 0
@MUSIC 3
@SELOOP WIND,1
@LPSEFI RAIN,2000,2
@BG #HARBOUR_NIGHT,19
@OVR OVR_RAIN,2
夜。カイの言ったとおり、嵐がやってきた。
港では漁師たちが、雨の中で船を陸へ引き上げている。
@SPR 1,#KAI_W_WORRIED
【カイ】
「[cv KAI001][F 1]嵐が来るぞ、船を上げろ！[F 0]」
【カイ】
「#HERO！　灯台は頼んだぞ！　こっちが片付いたら、おれも行く！」
@OUT_SPR 0,400,-200,0
@CLRS 0
@BG BG_STORM,22
@SE THUNDER
@SHAKE 2,12,120
稲妻が空を裂き、遅れて雷鳴が腹の底に響いた。
灯台の窓から見下ろす海は、黒い山のようにうねっている。
@SE DOOR
!S700 = 2
@SPR 1,#AKARI_A_NORMAL
【アカリ】
「おまたせ！　雨合羽、着てきたよ。灯室の窓は、嵐の夜は閉めないと」
【#HERO】
「そのかっこう、港の子って感じだね」
@SPR 4,#AKARI_A_SMILE
【アカリ】
「えへへ。おじいちゃんのお下がりを直したんだ」
@IF V101 = 1
{
【アカリ】
「さ、レンズを上まで運ぼう。足もと、気をつけてね」
二人でレンズの箱を抱え、螺旋階段を登っていく。
@SPR 4,#AKARI_A_SAD
【アカリ】
「……ねえ、#HEROさん。わたしのお父さんもね、漁師だったんだ」
【アカリ】
「わたしが小さいころ、霧の夜に船を出して……それきり。[W 400]だから、霧の夜はちょっとだけ、こわいの」
【#HERO】
「……そっか」
@SPR 4,#AKARI_A_SMILE
【アカリ】
「でも、灯台の灯りが強ければ、迷う船はいなくなるでしょ。だから、わたしも灯台守になるって決めたんだ」
}
@IF V101 = 2
{
【ゲンゾウ】
「機械室の歯車は、これで大丈夫だ。#HEROくん、レンズを上へ運ぶぞ」
ゲンゾウの後について、螺旋階段を登っていく。\
アカリはランタンを手に、先に上で待っているという。
【ゲンゾウ】
「四十年前にもな、こんな嵐の夜があった。雷で灯りが消えて、港に戻れん船が出た」
【ゲンゾウ】
「あの晩から、わしは一度も灯りを絶やさんと決めた。……アカリの父親も、霧の夜に帰らなかった。あの子には、同じ思いをさせたくないんじゃ」
}
@CLRS 2
@SE STEP
@SCROLL BG_STAIR,0,2
石の段を踏むたびに、靴音が塔の中にこだまする。
@MASK RULE_WAVE
@BG BG_LAMPROOM,7
灯室は、ガラス張りの小さな部屋だった。\
雨が窓を打ちつけ、世界が水の中に沈んだように見える。
真鍮の台座に、古いレンズの代わりに新しいレンズを据えつける。
@SE CHIME
@BG_ANIM LAMP,1
灯りがともった。[W 400]\
レンズが回りはじめ、光の帯が嵐の海をなでていく。
【アカリ】
「すごい……。前のレンズより、ずっと遠くまで届いてる」
【アカリ】
「見て、沖の船が向きを変えた。港のほうへ帰ってくるよ！」
@SE THUNDER
@OVR SFFF,0
@SHAKE 0,16,100
@OVR OFF,1
[F 1]その瞬間、塔のすぐ近くに雷が落ちた。[F 0]
@ANIM LAMPOUT
@BG_ANIM ,0
@BG EV02A,2
光が、消えた。
真っ暗な灯室に、雨と風の音だけが残る。
@IF V101 = 1
{
@BG EV02B,900
【アカリ】
「#HEROさん、ランタンを！　レンズは割れてない。電気が止まっただけだよ」
アカリがかざすランタンの明かりの中で、配線の焦げた継ぎ目が見えた。
}
@IF V101 = 2
{
@BG EV02C,900
【ゲンゾウ】
「電気が止まった！　#HEROくん、そこの手回しの把手を頼む。わしは配線を見る！」
機械室で油を差した歯車が、重い把手を回すたびに、なめらかに噛み合っていく。
}
そのとき――窓の外、沖のほうで何かが動いた。
黒い波のあいだから、白い霧が立ちのぼってくる。\
霧は生き物のように、ゆっくりと岬へ這いあがってきた。
@OVR OFF,0
@LPSEFO 2000,0
@BG S000,16
@RETURN
