#RULE_MAP_OLD
; The click maps. A map starts at ":" and its name (the argument of
; @CLICKMAP); its area lines stand for the options of the CLICKMAP block in
; order (type 0 and 2: the line of a disabled option is passed over).

; The title menu: the title picture (effect 1) and seven buttons, each with
; its normal, highlighted, decided and disabled picture (type 3).
:TITLE
TYPE,3
GRA:TITLE,1
392,356,TBTN1A,TBTN1B,TBTN1C,TBTN1A
392,408,TBTN2A,TBTN2B,TBTN2C,TBTN2D
392,460,TBTN3A,TBTN3B,TBTN3C,TBTN3D
392,512,TBTN4A,TBTN4B,TBTN4C,TBTN4A
392,564,TBTN5A,TBTN5B,TBTN5C,TBTN5A
392,616,TBTN6A,TBTN6B,TBTN6C,TBTN6A
392,668,TBTN7A,TBTN7B,TBTN7C,TBTN7A

; The keeper's room (clickmap.S): the room and its highlighted copy, shown
; with a fade (effect 2). V111 says what Minato found: 0 nothing, 1 the key
; from the drawer, 2 the chest opened with it. The OBJ: lines draw what has
; changed into the room: the drawer pulled out, the open chest, and the key
; or the lens shard in the tray at the top left.
:ROOM
TYPE,0
GRA:MAP_ROOM,MAP_ROOM_LIT,2
OBJ:V111>0,MAP_DRAWER_OPEN,408,392
OBJ:V111=2,MAP_CHEST_OPEN,640,440
OBJ:V111=1,MAP_KEY,40,32
OBJ:V111=2,MAP_SHARD,40,32
; Areas: "*" lets the highlight fade out when the pointer leaves.
; The round window, the chart, the shelf of logbooks, the top drawer (until
; searched), the chest (once the key is found, until opened), the door.
*,632,122,888,378
*,106,136,360,334
*,36,330,304,416
*,418,392,590,446
*,640,440,860,552
*,904,92,1016,556
