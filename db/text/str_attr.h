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

    _CZlFont m_font;
    QString m_str;
};
