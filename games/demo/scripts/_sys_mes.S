#RULE_ETC2
; The demo's own texts for the questions of the system menu.
CONFIRM_EXIT,灯台を後にしますか？
CONFIRM_TITLE,タイトルに戻りますか？
CONFIRM_QS,クイックセーブしました
CONFIRM_LOAD,この記録から再開しますか？
