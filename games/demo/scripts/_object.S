#RULE_ETC
; The demo's manga symbols and animated objects. A block starts at ":" and
; its name; frames, a type line, then commands (see the engine's README).
; SPARKLE: a star over the screen centre that grows and shrinks six times
; and holds the story until it ends (DEVOTE).
:SPARKLE
TYPE:ABS,DEVOTE
GRA_C:SPARK,3
TABLE1R,1,2,3
X320,Y200,[18,P>1,W4,],E
