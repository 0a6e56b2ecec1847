; Global macros of the demo.
#HERO ミナト
#KEEPER 灯台守
