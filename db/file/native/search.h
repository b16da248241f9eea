#pragma once
// Searching drawing files for texts without loading them.

#include <QString>

#include <cstdint>

// Kind flags of the search.
enum : int {
    kFindTexts = 0x1,      // texts (10)
    kFindPartsLists = 0x2, // parts lists (46)
    kFindLeaderTexts = 0x4,// leader texts (22)
    kFindBalloons = 0x8,   // balloons (23, 56)
    kFindMarkers = 0x10,   // markers (24, 57)
    kFindDimValues = 0x20  // dimension values (12 to 16, 18 to 20, 71)
};

// Walks the entity records of a native drawing or symbol file (any revision) or an old-version
// file (".pi3", ".sy3", ".pr3") and takes the texts of the kinds asked for. With a results
// path, every text is written there (UTF-16LE, CR LF after each, no byte-order mark; the file
// is replaced whole, and left as it was when nothing is found): 1 when something was written.
// Without one, 1 as soon as a text holds the search text (case-sensitive). 0 when nothing was
// found, and at once for kind flags 0 or neither a results path nor a search text. -1 for no
// path, a file that is no drawing, cannot be opened or whose head or an asked record does not
// read; -2 when the results file cannot be written. A file cut short is searched up to the cut.
int16_t ckFindEntString(const QString& path, int kinds, const QString* resultPath, const QString* text);
