; The staff roll: a sparkle over the dawn holds the story while it
; twinkles, then the lines rise over the dawn picture, a line every 49
; frames (interval 808 = 8080 at 166 a frame, 40 pixels apart), the roll
; background cross-fading to the harbour half-way; empty lines let the
; last names rise; then it fades out and the story goes on.
@MANPU SPARKLE,0
@ROLLMODE 1,512,808
@BG BG_DAWN
夜明けの灯台

― 登場人物 ―
#HERO
アカリ
ゲンゾウ
カイ
霧の影

@BG BG_HARBOUR
― 脚本 ―
QARN デモ制作班

― 絵・音・声 ―
生成スクリプト（games/demo/assets）
espeak-ng の声

― エンジン ―
QARN

遊んでくれて、ありがとう。









@ROLLMODE 0
@RETURN
