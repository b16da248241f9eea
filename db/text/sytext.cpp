/*
 * Answers type code 54 and hands copying and defaults on to shared helpers.
 */
#include "db/text/sytext.h"

#include "db/core/prim_frame.h"

CZlSyText::CZlSyText() = default;
CZlSyText::CZlSyText(const CZlSyText& o) = default;
CZlSyText& CZlSyText::operator=(const CZlSyText& o) = default;
CZlSyText::~CZlSyText() = default;

int CZlSyText::ckType() {
    return 54;
}

CKObjZil* CZlSyText::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

void CZlSyText::ckLoadDef(CZlBase* base, int part) {
    // Part 0 covers the attributes, part 1 the font, -1 both; another number does nothing.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) loadFontDef(base, true);
}

void CZlSyText::ckSaveDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckSaveDefAttr(base);
    if (part == -1 || part == 1) saveFontDef(base, true);
}
