#RULE_ETC2
; The texts of the engine's questions and messages, in the game's own words
; (the letter case of this file is kept).
CONFIRM_EXIT,ゲームを終了しますか？
CONFIRM_TITLE,タイトル画面に戻りますか？
CONFIRM_OVERSAVE,この記録に上書きしますか？
CONFIRM_DELETE,この記録を削除しますか？
CONFIRM_QS,クイックセーブしました
CONFIRM_LOAD,この記録から再開しますか？
CONFIRM_KAISO,回想を終えて戻りますか？
CONFIRM_OVERCOPY,コピー先の記録に上書きしますか？
CONFIRM_CANTSAVE,このページには記録できません
CONFIRM_CHANGE_NAME,あなたの名前を入力してください
CONFIRM_SAVED,セーブしました
CONFIRM_QL,クイックロードしますか？
