; The battle against the fog shade. ch4_fog calls it with @CALL battle; it
; comes back with V100 = 1 when Minato won and V100 = 0 when he lost, and
; sets the global flag E10 (won) or E11 (lost) for the scene tree and the
; extras. The scene tree starts it at REPLAY and gets the player back into
; the tree when it is over.
!V110 = 0
@GO FIGHT
:REPLAY
!V110 = 1
:FIGHT
@MUSIC 4
@MAP FOG_SHADE
; The engine leaves 1 (won) or 2 (lost) in V100.
@IF V100 = 1
{
!E10 = 1
}
@ELSE
{
!V100 = 0
!E11 = 1
}
@IF V110 = 1 @SELTREE CONTINUE
@RETURN
