; The first script: set the game up and go to the title.
!V1 = 0
!V2 = 0
@JMP stitle
