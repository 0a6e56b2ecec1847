// Labels of the window menu bar as the engine stores them: Simplified
// Chinese in GBK, except "標準サイズ", which is Japanese in Shift-JIS. The
// menu-bar builder and the input step share them.
#pragma once

namespace qarn::menu_label {

inline constexpr char Save[] = "\xB1\xA3\xB4\xE6";                       // 保存
inline constexpr char Load[] = "\xD4\xD8\xC8\xEB";                       // 载入
inline constexpr char Settings[] = "\xC9\xE8\xB6\xA8";                   // 设定
inline constexpr char Quit[] = "\xBD\xE1\xCA\xF8";                       // 结束
inline constexpr char QuitGame[] = "\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8";   // 游戏结束
inline constexpr char EndRecollection[] = "\xBB\xD8\xCF\xEB\xBD\xE1\xCA\xF8"; // 回想结束
inline constexpr char ReturnToTitle[] = "\xB7\xB5\xBB\xD8\xB1\xEA\xCC\xE2";   // 返回标题
inline constexpr char Maximize[] = "\xD7\xEE\xB4\xF3\xBB\xAF";           // 最大化
inline constexpr char StandardSize[] = "\x95\x57\x8F\x80\x83\x54\x83\x43\x83\x59"; // 標準サイズ (Shift-JIS)

} // namespace qarn::menu_label
