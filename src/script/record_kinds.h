// The first body byte of every compiled record: what kind of source line
// made it. The compiler writes these and the interpreter and the listing
// read them.
#pragma once

namespace qarn {

enum RecordKind : int {
    KindNothing = 0,        // automatic wait switched off, refused line
    KindMessage = 1,        // message text: 16-bit string index
    KindDefinition = 2,     // "#" line (string index) or comment (-1)
    KindEmptyLine = 3,
    KindPageEnd = 4,        // "\" line or automatic end-of-page wait
    KindClickWait = 5,      // "=" line
    KindStatement = 6,      // "!" line: expression
    KindLabel = 7,          // 8-bit label index
    KindBlockOpen = 8,      // block kind, position after the matching "}"
    KindBlockClose = 9,     // block kind, loop-back position
    KindOption = 10,        // option text index, condition expression
    KindPlayerName = 12,    // speaker "$0"-"$3": player-name number
    KindSpeakerText = 13,   // speaker name: string index
    KindUnknownCommand = 14 // command line with no keyword: string index
};

} // namespace qarn
