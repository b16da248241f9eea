#pragma once
// The attribute record every entity carries.

#include "db/draw/mcolor.h"
#include "platform/win_types.h"

namespace plat {
class CFile;
}
class CZlBase;
class CZlProp;
class _CZlEntAttrMAP;

// Flags, identifier, two colours, construction-line colour code, line type, two pens,
// drawing groups and layer of an entity. Stored in 26 bytes (16 for file versions up to 13).
class _CZlEntAttr {
public:
    // Bits of the flag word.
    enum : WORD {
        CLINE = 0x0001,     // construction line
        SELECTED = 0x0002,  // selected
        SELMASK = 0x0040,   // cannot be selected
        HILIGHT = 0x0200,   // drawn and printed in the fixed highlight colour
        OWNCOLOR = 0x0400,  // keeps its own colour where the drawing is coloured by layer
        SELBACKUP = 0x0800, // remembered selection
        MARKUP = 0x2000,    // markup
        BLANKED = 0x4000,   // hidden; never stored in files
        POPIN = 0x8000      // figure hidden behind a symbol
    };

    // The palette index of colour 1 or 2 in the numbering mode asks for.
    int iColor1(int mode) const { return m_mcColor1.Index(mode); }
    int iColor2(int mode) const { return m_mcColor2.Index(mode); }
    MCOLOR& mColor1() { return m_mcColor1; }
    MCOLOR& mColor2() { return m_mcColor2; }
    const MCOLOR& mColor1() const { return m_mcColor1; }
    const MCOLOR& mColor2() const { return m_mcColor2; }
    // Sets colour 1 or 2 from a colour value; returns the palette index.
    int setRgb1(COLORREF rgb, int mode) { return m_mcColor1.setRgb(rgb, mode, 0); }
    int setRgb2(COLORREF rgb, int mode) { return m_mcColor2.setRgb(rgb, mode, 0); }
    // Index 0-7 of the construction-line colour (codes 17-24; 0 for any other code).
    int iColorC() const { return (m_byColorC >= 17 && m_byColorC <= 24) ? m_byColorC - 17 : 0; }
    // The construction-line colour.
    COLORREF rgbColorC() const;

    // The RGB of colour 1 or 2 for the screen (printing 0) or paper.
    COLORREF rgbColor1(int printing) const;
    COLORREF rgbColor2(int printing) const;
    // 1 when drawn with a dashed line (construction lines, patterned line types).
    int ckIsDashLType() const;

    int IsSelMasked() const { return (m_wFlag & SELMASK) ? 1 : 0; }
    int IsMarkuped() const { return (m_wFlag & MARKUP) ? 1 : 0; }
    int IsBlanked() const { return (m_wFlag & BLANKED) ? 1 : 0; }
    void SetMarkupBit() { m_wFlag |= MARKUP; }
    void ClearMarkupBit() { m_wFlag &= WORD(~MARKUP); }
    void SetBlankedBit() { m_wFlag |= BLANKED; }
    void ClearBlankedBit() { m_wFlag &= WORD(~BLANKED); }
    void ClearSelMaskBit() { m_wFlag &= WORD(~SELMASK); }
    // ANDs the flag word with mask; returns the previous flag word.
    WORD ckMaskAND_EntAttr(WORD mask) {
        const WORD old = m_wFlag;
        m_wFlag &= mask;
        return old;
    }
    // Stored size: 26 bytes above file version 13, else 16.
    static int coSize(int version) { return version > 13 ? 26 : 16; }

    // The defaults of the drawing for a new entity. mode 0: no construction line, 1: a
    // construction line, other: as the defaults say. Unchanged when the drawing gives no defaults.
    void ckLoadDefAttr(CZlBase* base, USHORT mode);
    // The same for entities with a pointer (text and pointer colours and pens).
    void _ckLoadDefPointerAttr(CZlBase* base, USHORT mode);
    // Writes this record back into the drawing's defaults and current layer.
    void ckSaveDefAttr(CZlBase* base) const;

    // Equal flags 0, 13, 15 and equal colours, colour code, line type, pens, groups and layer.
    int ckIsClone(const _CZlEntAttr& o) const;
    // 1 when every checked, applicable field of bytes 0-8 of the map is equal.
    int ckIsSame_CZlEntAttr(const _CZlEntAttr& o, const _CZlEntAttrMAP& map) const;
    // Copies every checked, applicable field of the map from src.
    void ckChx_CZlEntAttr(const _CZlEntAttr& src, const _CZlEntAttrMAP& map);

    // Writes the stored form of the file version (the blanked flag is never stored).
    void coWrite(plat::CFile* file, int version) const;
    // Reads the stored form; 0 when the file ends early (record unchanged). Colour
    // indexes, pens and line types outside their tables are repaired.
    int coRead(plat::CFile* file, int version);
    // The same from the coSize(version) bytes at buf (held whole by the caller).
    void coReadFrom(const BYTE* buf, int version);

    // Reads the attribute record of an old-version entity of current type code type over this
    // one (fields it does not hold stay), its body length, symbol-member mark and property
    // items (props may be null). 1, or 0 on a short read.
    int ckReadOldV(plat::CFile* file, WORD* bodyLen, BYTE* symb, CZlProp* props, int type);

    WORD m_wFlag = 0;      // flag word
    DWORD m_dwID = 0;      // entity identifier, 0 when new
    MCOLOR m_mcColor1;     // colour of the entity (of the text part where there is a pointer)
    MCOLOR m_mcColor2;     // second colour (pointer, frame or fill part)
    BYTE m_byColorC = 0;   // construction-line colour code 17-24
    BYTE m_byLType = 0;    // line type, 1-based; 0 for kinds without one
    BYTE m_byPen1 = 0;     // pen 1-8; 0 none
    BYTE m_byPen2 = 0;     // pen 1-8 (0 none) of the second part
    WORD m_wGroup = 0;     // bit i: member of drawing group i
    WORD m_wLayer = 0;     // layer 1-255
};
