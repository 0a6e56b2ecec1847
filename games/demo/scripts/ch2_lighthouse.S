; Chapter 2, the keeper's room: Genzo receives the lens; the player looks
; round the room for the key of the lamp room (the click map); the old
; logbook seen close up (a background zoom); the first choice: climb the
; tower with Akari, or stay and help Genzo. The answer stays in V101
; (1 Akari, 2 Genzo) for the chapters after it; E12 and E13 remember, for
; the extras, that either was ever taken.
!E2 = 1
@MUSIC 2
@BG #ROOM,21
@SE DOOR
重い木の扉を押し開けると、油とインクの匂いがした。
壁には古い海図、棚には色とりどりの瓶。\
丸い窓の向こうで、海が藍色に沈んでいく。
@SPR 1,#AKARI_A_SMILE
【アカリ】
「[cv AKA002]おじいちゃん、お客さんだよ」
@SPR 0,#AKARI_A_NORMAL,#GENZO_C_NORMAL
@MOV_SPR 0,0,200,0
@OUT_SPR 1,0,0,0
@MOV_SPR 0,400,0,0
@IN_SPR 1,600,0,40
【ゲンゾウ】
「[cv GEN001]よく来たな。レンズを待っておった」
【#HERO】
「配達人の#HEROです。こちらが、ご注文のレンズです」
@OBJ_SET 0,OBJ_LENS,422,200,0
@OBJ_IN 0,700,422,280
鞄の布をほどくと、澄んだガラスのレンズが、ランプの灯りを映してきらめいた。
@SPR 4,-,#GENZO_C_SMILE
【ゲンゾウ】
「おお……見事なものだ。これで灯台も、もうひと働きできる」
@OBJ_OUT 0,500,422,150
@OBJ_DEL 0
【ゲンゾウ】
「日が暮れきる前に、上の灯室に据えつけたい。……アカリ、灯室の鍵を」
@SPR 4,#AKARI_A_SURPRISED@SWEAT,#GENZO_C_NORMAL
【アカリ】
「えっ。鍵？[W 400]　えーと……この部屋のどこかにある、はず……」
@SPR 4,-,#GENZO_C_ANGRY@ANGER
【ゲンゾウ】
「[F 1]アカリ！[F 0]　また鍵をどこかへやったのか！」
@SPR 4,#AKARI_A_SAD,-
【アカリ】
「ご、ごめんなさい……」
【ゲンゾウ】
「まったく……。すまんが#HEROくん、部屋の中を一緒に探してくれんか」
@CLRS 0
@CALL clickmap
@BG #ROOM,1
@IF V111 = 0
{
部屋じゅうを探しても、鍵は見つからなかった。
【アカリ】
「……あ。あった。わたしのポケットの中だ」
}
@IF V111 > 0
{
見つけた真鍮の鍵を渡すと、ゲンゾウは目を細めた。
【ゲンゾウ】
「おお、それだ。さすがは配達人、探し物は得意と見える」
}
@IF V111 = 2
{
【ゲンゾウ】
「その木箱の中のかけらも見たか。去年割れた、古いレンズの破片だ。……どうにも捨てられなくてな」
}
@SPR 1,#GENZO_C_NORMAL
【ゲンゾウ】
「ついでに、これを見せておこう。この灯台の日誌だ。わしの前の灯台守の代から、毎晩つけておる」
@CLRS 0
@BGZOOM 1000,0,512,384
@BG #ROOM,0
@BGZOOM 2600,1400,430,500
@UNTIL BGZ
古びた日誌には、四十年分の夜が、細かな字でびっしりと書きこまれていた。
「十月三日　嵐。霧深し。[W 300]灯りを絶やさず。夜明け、船三隻帰港」
ページの端に、鉛筆の落書きがある。\
「おじいちゃんのとうだいが、いちばんあかるい」――アカリ、六さい。
@BGZOOM 1000,800,512,384
@UNTIL BGZ
@BGZOOM 0
@BG #ROOM,2
@SPR 1,#AKARI_A_SMILE,#GENZO_C_SMILE
【アカリ】
「わーっ、それ見せないでよ！」
【ゲンゾウ】
「はっは。……さて、レンズを灯室へ運ばねばならん。だが、下の機械室の歯車にも油を差しておきたい」
【ゲンゾウ】
「#HEROくん、もう少しだけ手を貸してくれるかの。どちらを手伝ってくれる？」
@SELECT
{
<アカリとレンズを運んで、灯台を登る
!E12 = 1
!V101 = 1
@SPR 4,#AKARI_A_SMILE@SPARKLE,-
【アカリ】
「やった！　灯室までは二百十段あるからね。がんばろう！」
<ゲンゾウと機械室で、歯車の手入れをする
!E13 = 1
!V101 = 2
@SPR 4,-,#GENZO_C_SMILE
【ゲンゾウ】
「助かる。年寄りの話し相手にもなってもらおうかの」
}
窓の外では、雲がみるみる厚くなっていく。\
遠くで、低く雷が鳴った。
@MUSIC -30
@BG S000,18
@RETURN
