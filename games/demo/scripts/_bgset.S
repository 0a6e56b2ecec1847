#RULE_BG
; The demo's background sets: a base picture and its parts at x, y.
; The harbour at dusk, its boats and its lamps still dark.
#HARBOUR
BG_HARBOUR
HB_BOATS,420,330
HB_LAMPS_OFF,0,240
; The same harbour once the lamps are lit.
#HARBOUR_LIT
BG_HARBOUR
HB_BOATS,420,330
HB_LAMPS_ON,0,240
; The harbour on the storm night, lamps lit.
#HARBOUR_NIGHT
BG_HARBOUR_NIGHT
HB_BOATS,420,330
HB_LAMPS_ON,0,240
; The keeper's room: the logbook and the lens box on the table.
#ROOM
BG_ROOM
RM_LOGBOOK,330,462
RM_LENSBOX,560,430
; The fog sea, the lighthouse dark, and with its lamp lit again.
#FOG
BG_FOG
#FOG_LIT
BG_FOG
FG_LAMP_ON,740,11
#END
