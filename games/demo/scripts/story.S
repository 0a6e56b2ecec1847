; The story: the five chapters in order, each a script of its own that
; ends in @RETURN (so recollections and the scene tree can replay one
; chapter alone), then back to the title.
; From here on the story may be saved.
@SAVECTRL 0
@CALL ch1_harbour
@CALL ch2_lighthouse
@CALL ch3_storm
@CALL ch4_fog
@CALL ch5_dawn
@JMP stitle
