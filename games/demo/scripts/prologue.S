; The prologue counts the lamps as the keeper lights them.
!V20 = 0
@LOOP V20 < 5
{
!V20 = V20 + 1
!V21 = V21 + V20
}
@RETURN
