#pragma once
// The engine option file ("dxfcv.chg"): key lines and value lines, code page 932, CR LF.
//
// Keys acted on: ORG_VER, CNV_VER, VER_DOWN, SPACE_CNV, SPACE_COMBINE, SPLINE_DECOMP,
// POLYLINE_CNV, HATCH_IGNORE_MODE, DWGCDPG_R14.
// Keys read and ignored: VER_CNV, VAR_MEASUREMENT, NEWLINE_MODE, KANJI_MODE, LTYPE_REPAIR_ID,
// DWGCDPG_R13J, DECIMAL_NUM, OEMSPEC, OEMFUNC, CMD_ALL, FILTER_POLICY, ADJ_FIX_FULL_D,
// ADJ_FIX_HALF_D, ADJ_EACH_FONT, ACADFONT_DEF, ADJUST_TEXTLEN, RTH_PATH, DK_FAST_MODE,
// DK_FAST_MODE_1, DK_STAGE_INFO; any other key.

#include <QString>

#include <string>

namespace morrit {

struct Options {
    int orgVer = -1;       // format the file must have (-1: any)
    int cnvVer = -1;       // format to bring the records down to (-1: the file's own)
    int verDown = 4;       // lowest format CNV_VER may name
    int spaceCnv = 0;      // 2: the selected layout becomes the model-space list
    int spaceCombine = -1; // > 0: the model space is kept in front of the layout
    int splineDecomp = 0;  // 1: splines become polylines
    int polylineCnv = 0;   // polyline width choice (1 centre, 2 frame, +100 paper); kept as read
    int hatchIgnoreMode = 0; // 0 hatches kept, 1 dropped, 2 exploded into lines, arcs and solids
    std::string dwgCodePage = "ANSI_932"; // DWGCDPG_R14: code page of files that name none
};

// Reads the option file; a missing or unreadable file leaves the defaults (false).
bool loadOptions(const QString& path, Options* out);
// The same from the file's bytes.
void parseOptions(std::string_view bytes, Options* out);

} // namespace morrit
