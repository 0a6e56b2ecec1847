; Chapter 1, the harbour at dusk: Minato arrives with the new lens, writes
; a name on the delivery slip (the name entry) and meets Akari and Kai.
; Shows: a background set with parts (the boats, the lamps), a gull as a
; moving object, group sprites sliding in and out, the speaker brought
; forward (BRING), a symbol on a sprite name, the first event picture,
; a rule dissolve through a mask picture and blinds.
!E1 = 1
!S700 = 0
@MUSIC 2
@SELOOP WAVES,0
@BG S000,0
@BG #HARBOUR,3
[SE GULL]カモメの声が、夕暮れの港に響いた。
@OBJ_SET 0,OBJ_GULL,1060,80,0
@OBJ_MOV 0,2400,-120,150
@OBJ_DEL 0
長い坂道を下りきると、潮の匂いがいっそう強くなる。
背中の鞄には、布で幾重にも包んだ大きなレンズ。\
割らないように、三日かけてここまで運んできた。
鞄の留め金に、届け先の伝票が挟んである。\
受取人の署名の横に、配達人の名前を書き入れた。
@SETNAME ミナト,0
【#HERO】
「配達人、#HERO。……よし」
岬の先に、赤と白の縞の灯台が見える。\
あれが届け先――町の人が「夜明けの灯台」と呼ぶ塔だ。
@SE BELL
港の鐘が、六つ鳴った。
@SPR #AKARI_A_SURPRISED@SHOCK,0
@IN_SPR 0,480,-160,0
【？？？】
「あっ！　その鞄……もしかして、レンズの配達の人？」
【#HERO】
「ええ。灯台守のゲンゾウさんに、届け物です」
@SPR #AKARI_A_SMILE,4
【アカリ】
「やっぱり！　[cv AKA001]ようこそ、灯台の町へ！」
【アカリ】
「わたし、アカリ。灯台守のゲンゾウは、わたしのおじいちゃんなの」
【アカリ】
「今日は朝から、ずーっと桟橋で船を見張ってたんだから。[W 300]……船じゃなくて、歩いて来るとは思わなかったけど」
@BG EV01,800
アカリは桟橋の先まで駆けていき、大きく手を振った。[W 400]\
沈みかけた夕陽が、その髪を赤く染めている。
【アカリ】
「#HEROさーん！　こっちこっち、灯台はこの坂の上だよ！」
@BG #HARBOUR,0
@SPR 600,#AKARI_A_SMILE
@SE STEP
【？？？】
「おーい、アカリ！　網の片付け、終わったぞ」
@SPR 0,#AKARI_A_NORMAL,#KAI_W_SMILE
@MOV_SPR 0,0,200,0
@OUT_SPR 1,0,0,0
@MOV_SPR 0,500,0,0
@IN_SPR 1,500,160,0
【カイ】
「お、見ない顔だな。旅の人か？」
@BRING 255,140
【アカリ】
「カイ、この人がレンズを届けてくれたの。配達人の#HEROさん」
@BRING 140,255
【カイ】
「へえ、あんたが！　助かるよ。去年の冬に古いレンズにヒビが入ってから、灯りが弱くてさ」
【カイ】
「おれはカイ。この港で漁師をやってる。アカリとは、ちっちゃいころからの腐れ縁だ」
@SPR 4,-,#KAI_W_WORRIED@SWEAT
【カイ】
「……それより、西の空を見てみな。あの雲の色は、嵐の前ぶれだ。今夜は荒れるぞ」
@BRING 255,255
@SPR 4,#AKARI_A_SAD,-
【アカリ】
「嵐の夜には[C f88]霧の影[C fff]が出るって、おじいちゃんがよく言ってた」
【#HERO】
「霧の影？」
【アカリ】
「昔話だよ。灯台の灯りが消えた夜、霧の中から黒い影が上がってきて……[W 500][P]迷った船を、沖へ連れていっちゃうんだって」
【カイ】
「だから、この町じゃ灯りは絶対に消しちゃいけないんだ。[W 300]……ま、今夜はあんたのレンズがある。大丈夫さ」
@SPR 4,#AKARI_A_SMILE,#KAI_W_SMILE
【アカリ】
「うん！　さ、行こう#HEROさん。おじいちゃん、きっと首を長くして待ってるよ」
@MASK RULE_WIPE
@BGKEEP #HARBOUR_LIT,6
港の街灯に、ひとつ、またひとつと灯がともっていく。
@OUT_SPR 1,400,200,0
@CLRS 2
カイに手を振って別れ、アカリと二人、灯台へ続く坂道を登りはじめた。
@LPSEFO 2000,0
@MUSIC -30
@BG S000,12
@RETURN
