; Global macros of the demo.
; #HERO is the player's name: $0 stands for player name 1, chosen at the
; name entry of chapter 1 (ミナト when the player keeps the default).
#HERO $0
#RULE_ETC
