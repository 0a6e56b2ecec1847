@CJMP
{
<名前そのまま
!V1 = 0
<名前変更
!V1 = 1
}
@CLICKMAP map1
{
<
@SWITCH
{
<(V1=0)
<(V1=1)
}
}
@ELSE
{
}
