#pragma once
// The string part of every text-bearing entity: one font record and the text it draws.

#include "db/text/font.h"

#include <QString>

namespace plat {
class CFile;
}

// Font record and text (display form: private layout controls, lines broken by U+E084 or
// CR LF). Copies copy both.
class CZlStrAttr {
public:
    // Clip margin ratio 1.0, font index 0, the old index, placement, flag and underline bytes 0,
    // empty text.
    CZlStrAttr();
    CZlStrAttr(const CZlStrAttr&) = default;
    CZlStrAttr& operator=(const CZlStrAttr&) = default;
    ~CZlStrAttr() = default;

    // 1 when the text holds content and the clip-text flag is set.
    int IsValidClipText() const;

    // The record: the font record of the revision, then the text as a string field with the
    // special switch. The reader takes nothing unless both parts arrived whole (0).
    void ckWriteZil(plat::CFile* file, int revision, int special);
    int ckReadZil(plat::CFile* file, int revision, int special);
    // The old text attribute (db/file/records/oldv_text.cpp): direction, height, width, both
    // pitches, slant (degrees; outside 45 to 135 upright), the two reference offsets, placement
    // code (u8), then the value text as old string record. The flag byte, clip ratio and font
    // index keep their values. 0, record unchanged, on a short or non-finite record.
    int ckReadOldV(plat::CFile* file);
    // Writes the font part (no text): a font with a non-zero index writes its height as width
    // and an upright slant.
    void ckWriteOldV(plat::CFile* file);

    _CZlFont m_font;
    QString m_str;
};
