// Backlog entries come back from saved games: any texts and speaker lines
// cut into list rows without a read past them, every text byte in one row.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "presentation/backlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int rowBytes = int(data[0]) - 8, blanks = data[1] % 12;
    qarn::BacklogState b;
    std::string fields[2];
    int field = 0;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0) {
            if (++field == 2) {
                qarn::appendBacklogEntry(b, fields[0], "", "", fields[1]);
                fields[0].clear(), fields[1].clear();
                field = 0;
            }
            continue;
        }
        fields[field] += static_cast<char>(data[i]);
    }
    qarn::appendBacklogEntry(b, fields[0], "", "", fields[1]);
    size_t textBytes = 0, rowTotal = 0;
    for (const std::string& t : b.texts) textBytes += t.size();
    for (const std::string& s : b.speakers)
        if (!s.empty() && s != ",") textBytes += s.size() + 1;
    for (const std::string& row : qarn::backlogRows(b, rowBytes, blanks)) rowTotal += row.size();
    // Line breaks end rows and are dropped; every other byte is in a row.
    size_t breaks = 0;
    for (const std::string& t : b.texts)
        for (char c : t) breaks += c == '\n';
    if (rowTotal + breaks != textBytes) std::abort();
    return 0;
}
