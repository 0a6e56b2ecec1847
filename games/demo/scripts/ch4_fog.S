; Chapter 4, the fog: the fog shade rises from the sea; the battle, and
; the story branching on its result (V100: 1 won, 0 lost).
!E4 = 1
; Akari still wears her raincoat.
!S700 = 2
@SELOOP WIND,1
@BG #FOG,0
@MFADE 1200,RULE_CIRCLE
灯室の窓から、外の岩場へ駆けおりた。
霧の中に、灯りをまだ取り戻していない灯台が立っている。\
上では今も、ゲンゾウが配線と格闘しているはずだ。
@SPR 1,#AKARI_A_SURPRISED@SHOCK
【アカリ】
「#HEROさん、あそこ……！　海の上で、霧が渦を巻いてる」
@CLRS 1
霧の向こうから、ゆらり、と巨大な影が身を起こした。
@BG EV03,1200
@SE THUNDER
@SHAKE 1,10,80
【アカリ】
「あれが……[C f88]霧の影[C fff]……！　昔話じゃ、なかったんだ」
影は岬を見上げ、灯台の灯りを呑みこもうと手を伸ばしてくる。
【アカリ】
「影は、灯りのない灯台をめがけて来るんだ。……おじいちゃんが、まだ上にいるのに！」
【#HERO】
「アカリは下がってて。灯りがともるまで、ここで食い止める！」
@IF S6 = 0
{
【アカリ】
「[cv AKA003]ミナト、負けないで！」
}
@IF S6 <> 0
{
【アカリ】
「#HERO、[cv AKA003X]負けないで！」
}
@CALL battle
; V102 keeps the outcome for the last chapter: 2 won, 1 lost.
!V102 = 1
@IF V100 = 1
{
!E10 = 1
!V102 = 2
}
@IF V100 <> 1
{
!E11 = 1
}
@MUSIC 3
@BG #FOG,2
@MASK RULE_CIRCLE
@IF V100 = 1
{
影は大きくのけぞり、霧の中へ崩れていった。
@SPR 1,#AKARI_A_SMILE
【アカリ】
「やった……！　#HEROさん、影が引いていくよ！」
@SE CHIME
@BGKEEP #FOG_LIT,6
その背後で、灯台の灯りがふたたびともった。\
新しいレンズの光が、霧をまっすぐに切り裂いていく。
}
@IF V100 <> 1
{
影の腕に弾き飛ばされ、濡れた岩の上に倒れこむ。
@SPR 1,#AKARI_A_SAD
【アカリ】
「#HEROさん！　しっかりして！」
霧が視界を覆い、意識が遠のいていく――[W 600][P]\
そのとき、頭の上で、ぱっと光が広がった。
@SE CHIME
@BGKEEP #FOG_LIT,9
灯台の灯りがともったのだ。\
光に触れた霧の影は、声もなく海へ沈んでいった。
}
@SE STEP
@SPR 0,#AKARI_A_NORMAL,#KAI_W_WORRIED
@OUT_SPR 1,0,0,0
@IN_SPR 1,500,200,0
【カイ】
「おーい！　無事か、二人とも！　港から見てたぞ、灯台の光が消えたり、ついたり……」
@SPR 4,-,#KAI_W_SMILE
【カイ】
「でも、もう大丈夫だ。霧が晴れていく。ほら、沖の船の明かりが見える」
@SPR 4,#AKARI_A_SMILE,-
【アカリ】
「おじいちゃんが、灯りを戻してくれたんだ……」
夜明けまで、あと少し。\
三人は肩を並べて、光の帯が海をめぐるのを見ていた。
@LPSEFO 2000,0
@MUSIC -30
@BG S000,3
@RETURN
