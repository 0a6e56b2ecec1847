#TIME 30
@BGKEEP #ROOM,#TIME
>#HERO
「おはよう」
今日はいい天気だ。\
続きの行。
【花子】「こんにちは」
; a comment
// only a comment

:START
!V5 = V5 + 1
!F3 = 1
@IF V1 = 2 @JMP START
@IF V2 > $FFFF !V3 = 300
@SE a b
@SEOFF
@SEOFF 3
@SYNC 500,M,NAME,3
@SPR A,B,1000
@SET_SPR X,1,,3
@FLAGSET2 V,1,0,7
@OBJ V1,Q7,3
@WATCH ON
@WATCH 2,V9
@BRING FAST,1,2
@FOO 1
●選択肢の前
@SELECT V3
{
<はい
	@JMP START
<(V1 = 1 & V2 = 2 | V3 = 3)いいえ
}
@LOOP V1 < 10
{
!V1 = V1 + 1
}
>$1
＄２
>＄３
=
\
@WEB http://example.com/Page
@RETURN
