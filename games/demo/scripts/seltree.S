#RULE_ETC
; The scene tree (@SELTREE): chapters, the entries of a chapter (a page mark
; starts the next page) and the scenes of an entry. A node is open once its
; flag E<n> (field 0) is set: E1..E5 at the chapter starts, E10/E11 the
; battle won/lost, E12/E13 the first choice. Node fields: flag, x, y,
; description ("\N" breaks the line), then for chapters and entries the
; background of the next view, for scenes the script to start (".label"
; optional), its thumbnail and where the thumbnail goes. The pictures and
; the node places come from assets/make_tree_pictures.py.
EXIT:880,680,1000,736
PAGE:280,684,696,684,330,688,366,688,402,688,438,688,474,688,510,688,546,688,582,688,618,688,654,688
; Description lines per level: x, y (from the node) and size of each line.
DESC1,90,12,28,90,52,18
DESC2,80,10,26,80,46,16
DESC3,190,16,26,190,56,18,190,84,18

●1,232,120,第一章　港の夕暮れ\N新しいレンズを抱えて、灯台の町へ,ST_CH1
○1,272,200,港に着く\Nアカリとカイ,ST_SC1
・1,192,150,港の夕暮れ\N灯台の町に着いたミナトを\Nアカリが迎える,CH1_HARBOUR,ST_T1,201,156

●2,232,224,第二章　灯台守の部屋\Nゲンゾウと古い航海日誌,ST_CH2
○2,272,200,灯台守の部屋\Nゲンゾウ,ST_SC2
・2,192,150,灯台守の部屋\Nレンズを待っていた\N年老いた灯台守,CH2_LIGHTHOUSE,ST_T2,201,156
・2,192,300,部屋を調べる\N引き出しの鍵と古い箱\N（クリックマップ）,CLICKMAP.REPLAY,ST_T2M,201,306

●3,232,328,第三章　嵐の夜\N消えた灯り、塔への階段,ST_CH3
○3,272,200,嵐の夜\N灯りが消える,ST_SC3
・3,192,150,嵐の夜\N嵐が来る。灯台の灯りが\N消えてしまった,CH3_STORM,ST_T3,201,156
▲0
○3,272,200,ふたつの道\N選んだ道の先で,ST_SC3
・12,192,150,アカリと塔へ\N雨の中、ふたりで\N灯室を目指す,CH3_STORM,ST_T3A,201,156
・13,192,300,ゲンゾウを手伝う\N部屋に残り、\N灯台守と機械を回す,CH3_STORM,ST_T3G,201,306

●4,232,432,第四章　霧の影\N海から立ちのぼるもの,ST_CH4
○4,272,200,霧の影\N影との戦い,ST_SC4
・4,192,150,霧の中へ\N海から霧の影が現れる,CH4_FOG,ST_T4,201,156
・4,192,300,霧の影との戦い\N戦いだけをもう一度\N（バトル）,BATTLE.REPLAY,ST_T4B,201,306
○4,272,310,戦いの結末\N勝利と敗北,ST_SC4
・10,192,150,霧を払う\Nレンズの光が\N影を追い払った,CH4_FOG,ST_T4W,201,156
・11,192,300,霧に飲まれて\N影に敗れた夜,CH4_FOG,ST_T4L,201,306

●5,232,536,第五章　夜明け\N新しい灯り,ST_CH5
○5,272,200,夜明け\N灯りが戻る,ST_SC5
・5,192,150,夜明け\N新しいレンズに\N灯がともる,CH5_DAWN,ST_T5,201,156
・5,192,300,スタッフロール\Nこの物語を作った人たち,CREDITS,ST_T5R,201,306
