; Chapter 5, dawn: the storm has passed, the new lens keeps its light;
; the farewell at the harbour (single sprites, zoomed and faded as the
; boat leaves), then the staff roll; the caller goes back to the title.
!E5 = 1
; The battle's outcome (V102: 2 won, 1 lost); a replay of this chapter
; alone takes it from the flags.
@IF V102 = 0 !V102 = 1 + E10
!S700 = 0
@MUSIC 5
@SELOOP WAVES,0
@BG BG_DAWN,17
嵐は、夜のうちに沖へ去っていった。
東の水平線が金色にほどけて、新しい朝がやってくる。
@SPR 1,#GENZO_C_SMILE
【ゲンゾウ】
「[cv GEN002]灯りが戻った。ありがとう」
【ゲンゾウ】
「夜のあいだ、一隻の船も迷わせずにすんだ。日誌に書いておかねばな。[W 300]「夜明け、船すべて帰港」と」
@IF V102 = 1
{
【ゲンゾウ】
「霧の影に向かっていくとは、無茶をしおって。……だが、おかげでわしは配線をつなぐ時間をもらえた」
}
@IF V102 = 2
{
【ゲンゾウ】
「霧の影を追い払うとは、たいした配達人だ。わしの若いころでも、ああはいかん」
}
@SPR 0,#AKARI_A_SMILE,#GENZO_C_SMILE,#KAI_W_SMILE
@MOV_SPR 0,0,-120,0
@MOV_SPR 2,0,120,0
@OUT_SPR 0,0,-120,0
@OUT_SPR 2,0,120,0
@IN_SPR 0,500,-240,0
@IN_SPR 2,500,240,0
【カイ】
「おーい！　港の船は全部無事だ！　沖の連中も、灯台の光を頼りに戻ってきたってさ！」
【アカリ】
「よかった……。みんな、帰ってこられたんだね」
@SPR 4,#AKARI_A_NORMAL,-,-
【アカリ】
「わたしね、決めたよ。霧の夜も、もうこわがらない。灯台の灯りは、わたしが守っていく」
@SPR 4,-,#GENZO_C_SMILE,-
【ゲンゾウ】
「ほう。ならば明日から、日誌の書き方を教えてやらねばな」
@SPR 4,-,-,#KAI_W_SMILE@SWEAT
【カイ】
「アカリが灯台守かあ。……鍵をなくさないようにしないとな」
@SPR 4,#AKARI_A_SURPRISED@ANGER,-,-
【アカリ】
「もう、カイ！」
@IF V111 = 2
{
@SPR 4,#AKARI_A_NORMAL,-,-
【ゲンゾウ】
「#HEROくん、これを持っていってくれ。古いレンズのかけらだ。四十年、この町を照らした光のな」
手のひらにのせられたガラスのかけらが、朝日を受けて虹色に光った。
}
@SPR 4,#AKARI_A_NORMAL,-,-
【アカリ】
「ねえ、#HEROさん。また、この町に来てくれる？　今度は届け物がなくても」
【#HERO】
「うん。灯台の灯りを目印にして、きっと来るよ」
@SPR 4,#AKARI_A_SMILE@SPARKLE,-,-
@CLRS 3
@BG EV04,1500
朝日の中で、灯台の新しいレンズが、静かに光を放っていた。
それは、これから何十年も、この町の夜を照らしつづける光だ。
昼前。沖へ出る郵便船に、帰りの便を頼んだ。
@BG #HARBOUR,1000
@SELOOP WAVES,0
@CHAR 0,CH_AKARI_A,380,0
@CHAR 1,CH_KAI,680,0
【アカリ】
「#HEROさーん！　手紙、書くからねー！」
【カイ】
「次に来たときは、とれたての魚をごちそうしてやる！」
@SE BELL
船が桟橋を離れる。\
二人の姿が、少しずつ小さくなっていく。
; The boat pulls away: the two on the pier shrink, drawn about their
; centres, and close up; then they fade into the distance.
@ZOOM_SPR 0,80
@ZOOM_SPR 1,80
@POS_SPR 1,640,0
@SLEEP 500
@ZOOM_SPR 0,60
@ZOOM_SPR 1,60
@SLEEP 500
@ZOOM_SPR 0,40
@ZOOM_SPR 1,40
@TRANS_SPR 0,160
@TRANS_SPR 1,160
岬の上で、灯台が白く光っている。\
あの光があるかぎり、この町はきっと大丈夫だ。
@DEL_CHAR 255
@BG S000,2
[C fd8][F 1]――夜明けの灯台[F 0][C fff]
@CALL credits
@LPSEFO 2000,0
@RETURN
