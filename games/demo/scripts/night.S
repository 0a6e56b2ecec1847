; The night at the lighthouse.
【#KEEPER】「今夜も灯りをともそう」
#HERO は階段を上った。\
塔のてっぺんは風が強い。
@SELECT V3
{
<灯りをともす
!V30 = 1
<朝を待つ
!V30 = 2
}
@IF V30 = 1 @JMP dawn
@IF V30 = 2 @JMP dawn
@STOP
