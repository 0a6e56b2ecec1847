// Texts of the script compiler and evaluator: the error messages and the
// double-byte marks that the source reader recognises, as Shift-JIS bytes.
#pragma once

namespace qarn {

// "重複定義": a label defined twice
inline constexpr const char kMsgDuplicateLabel[] = "\x8f\x64\x95\xa1\x92\xe8\x8b\x60";
// "ラベル数が256超": the 257th label
inline constexpr const char kMsgTooManyLabels[] = "\x83\x89\x83\x78\x83\x8b\x90\x94\x82\xaa\x32\x35\x36\x92\xb4";
// "ブロックネストが10段を超えた。": a tenth open block
inline constexpr const char kMsgNestTooDeep[] = "\x83\x75\x83\x8d\x83\x62\x83\x4e\x83\x6c\x83\x58\x83\x67\x82\xaa\x31\x30\x92\x69\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x81\x42";
// "ブロック { } がおかしい。": unbalanced braces
inline constexpr const char kMsgBadBlock[] = "\x83\x75\x83\x8d\x83\x62\x83\x4e\x20\x7b\x20\x7d\x20\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2\x81\x42";
// "コマンドが長すぎる": a record body over 255 bytes
inline constexpr const char kMsgRecordTooLong[] = "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";
// "パラメータ不正": BG, GRA, BGKEEP without a name
inline constexpr const char kMsgBadParameter[] = "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x95\x73\x90\xb3";
// "変数範囲外 ": followed by the bank letter and the index
inline constexpr const char kMsgVariableRange[] = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f\x20";
// "式がおかしい": a test with no comparison
inline constexpr const char kMsgBadExpression[] = "\x8e\xae\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";
// "変数範囲外エラー": an address outside every bank
inline constexpr const char kMsgVariableRangeRuntime[] = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f\x83\x47\x83\x89\x81\x5b";
// "コードが60000バイトを超えた": the code buffer is full
inline constexpr const char kMsgCodeTooLong[] = "\x83\x52\x81\x5b\x83\x68\x82\xaa\x36\x30\x30\x30\x30\x83\x6f\x83\x43\x83\x67\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// "選択肢の先読みが100件を超えた": the look-ahead list is full
inline constexpr const char kMsgTooManyPatches[] = "\x91\x49\x91\xf0\x8e\x88\x82\xcc\x90\xe6\x93\xc7\x82\xdd\x82\xaa\x31\x30\x30\x8c\x8f\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// "文字列が65535個を超えた": the string table is full
inline constexpr const char kMsgTooManyStrings[] = "\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x36\x35\x35\x33\x35\x8c\xc2\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
// "行数が32767行を超えた": line numbers no longer fit
inline constexpr const char kMsgTooManyLines[] = "\x8d\x73\x90\x94\x82\xaa\x33\x32\x37\x36\x37\x8d\x73\x82\xf0\x92\xb4\x82\xa6\x82\xbd";

inline constexpr const char kMarkBullet[] = "\x81\x9c"; // ●
inline constexpr const char kMarkOpenBracket[] = "\x81\x79"; // 【
inline constexpr const char kMarkCloseBracket[] = "\x81\x7a"; // 】
inline constexpr const char kMarkYen[] = "\x81\x8f"; // ￥
inline constexpr const char kMarkWideDollar[] = "\x81\x90"; // ＄
inline constexpr const char kMarkWideZero[] = "\x82\x4f"; // ０

} // namespace qarn
