#include "screens/global_data.h"

#include <filesystem>

#include "engine.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"
#include "screens/config_screen.h"

namespace qarn {
namespace {

// Reads the file on disk; nullopt when it is missing or refused.
std::optional<std::string> readGlobalFile(Engine& e, FileReadError* why) {
    return readRegularFile(globalDataPath(e), kGlobalFileSize + 1, PastCap::Refuse, why);
}

bool writeGlobal(Engine& e, bool orFlags) {
    GlobalDataState& gd = e.globalData;
    if (!gd.loaded) return false;
    const std::string path = globalDataPath(e);
    std::string base;
    if (auto bytes = readGlobalFile(e, nullptr); bytes && globalFileValid(*bytes)) {
        base = std::move(*bytes);
    } else if (bytes || gd.damagedOnDisk) {
        // A damaged file is kept aside before it is replaced.
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path + ".bad", ec);
        gd.damagedOnDisk = false;
    }
    std::string error;
    if (!writeFileAtomically(path, encodeGlobalData(e.vars, gd.extras, base, orFlags), &error)) {
        gd.lastError = error;
        return false;
    }
    gd.lastError.clear();
    return true;
}

// Said once at start-up when the file on disk cannot be used: play starts
// with empty global data and the file is kept aside at the first write.
void reportDamaged(Engine& e, const std::string& whyUtf8) {
    const std::string text = sjisLiteral(
        "共通データ save00.sav が壊れているため読み込めませんでした。既読・鑑賞の記録と設定は初期状態から始まります。"
        "壊れたファイルは save00.sav.bad として残します。\n");
    e.platform.messageBox(text + fromUtf8(whyUtf8).value_or("(the file cannot be read)"), e.config.gameTitle);
}

} // namespace

std::string globalDataPath(const Engine& e) { return (e.folders.save / "save00.sav").string(); }

bool loadGlobalData(Engine& e) {
    GlobalDataState& gd = e.globalData;
    FileReadError why;
    auto bytes = readGlobalFile(e, &why);
    if (!bytes) {
        if (!why.missing) {
            // There but unreadable as a file (too large, not a regular file):
            // damaged, kept aside at the first write.
            gd.lastError = why.message;
            gd.damagedOnDisk = true;
            reportDamaged(e, gd.lastError);
        }
        setDefaultSettings(e);
        gd.startedAnew = true;
        return true;
    }
    std::string reason;
    if (!globalFileValid(*bytes, &reason)) {
        // A damaged file counts as a missing one.
        gd.lastError = globalDataPath(e) + ": " + reason;
        gd.damagedOnDisk = true;
        reportDamaged(e, gd.lastError);
        setDefaultSettings(e);
        gd.startedAnew = true;
        return true;
    }
    applyGlobalData(e.vars, gd.extras, *bytes);
    clampSettings(e.vars.g);
    return true;
}

bool storeGlobalData(Engine& e) { return writeGlobal(e, true); }
bool RewriteGlobalData(Engine& e) { return writeGlobal(e, false); }

} // namespace qarn
