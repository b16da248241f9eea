#pragma once
// The file-head part of a drawing database: tag directory, revisions, file attributes,
// picture information, reference record, file properties, environment and defaults, and the
// sub-section chain of the head section that stores them.

#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"

#include <string_view>

namespace plat {
class CFile;
class CMemFile;
}

// The file-head part of a drawing database.
class CZlHead {
public:
    // The revision a new drawing is written as.
    static constexpr int kCurRevision = 20;

    CZlHead() = default;
    CZlHead(const CZlHead&) = delete;
    CZlHead& operator=(const CZlHead&) = delete;

    // The drawing's environment, picture information and defaults.
    CZlEnv* ckGetCZlEnv() { return &m_env; }
    const CZlEnv* ckGetCZlEnv() const { return &m_env; }
    CZlPicInfo* ckGetCZlPicInfo() { return &m_picInfo; }
    CZlDef* thisDef() { return &m_def; }
    // The reference record, the file properties and the file attributes.
    CZlRef& theZlRef() { return m_ref; }
    CZlProp& theZlProp() { return m_prop; }
    CZlFileAtt& theZlFileAtt() { return m_fileAtt; }

    // Colour confirmation: 1 and the colour of layer index layer (0-254) while every entity is
    // shown in its layer's colour; else 0.
    int coGetLayerConfirmRGB(int layer, COLORREF& out, int printing) const;
    // 1 and the background or lock colour of a layer so shown (and not hidden); else the
    // confirmation answer.
    int coGetLayerLockRGB(int layer, COLORREF& out, int printing) const;

    // --- revisions (db/file/native/revision.cpp) ---
    // The longest revision text a file holds.
    static constexpr int kRevisionTextMax = 30;
    // The revision text written for a revision; null outside 1-20.
    static const char* s_ckRevisionNumToStr(int revision);
    // The revision of a text, compared byte for byte and case-sensitively over its whole
    // length; two texts of older programs read as 4 and 11; 0 for any other text.
    static int s_ckRevisionStrToNum(std::string_view text);
    // Reads section 0 of the file the directory names and sets the file and the target
    // revision from it. 0 when the section is missing, empty, longer than 30 bytes or short,
    // and when its text is in no revision (both revisions are then 0): such a file was
    // written by a newer or a foreign program and cannot be read.
    int ckRead_Revision(plat::CFile* file);
    // Reads section 0 into text (at least 31 bytes) and terminates it; its length, or 0 when
    // the section is missing, empty, longer than 30 bytes or short.
    static int s_ckRead_Revision(plat::CFile* file, const CZlTag& tag, char* text);

    // --- head section ---
    // Positions the file at the data of head sub-section id of the section the directory
    // names, walking the chain from its start; the length, or 0 when the head section or the
    // sub-section is missing, the sub-section is empty or the chain leaves the section.
    DWORD ckSeekSec(plat::CFile* file, WORD id) const { return s_ckSeekSec(file, m_tag, id); }
    static DWORD s_ckSeekSec(plat::CFile* file, const CZlTag& tag, WORD id);
    // The same search telling a broken chain apart: 1 with the length and the file at the
    // data; 0 when the sub-section is absent or empty; -1 when the chain leaves the section
    // (a length or a header running past its end) before the sub-section is found.
    static int s_ckFindSec(plat::CFile* file, const CZlTag& tag, WORD id, DWORD* length);
    // Reads head sub-section id whole into mem, positioned at its start: 1; 0 (mem empty)
    // when it is absent or empty; -1 when the chain is broken before it or its data cannot be
    // read whole.
    int ckLoadSec(plat::CFile* file, WORD id, plat::CMemFile& mem) const;
    // Sub-section 7: the grid reference point of the environment (two doubles).
    void ckWrite_GridRef(plat::CFile* file) const;
    // 1 when absent (unchanged) or read; 0 when short.
    int ckRead_GridRef(plat::CFile* file);
    // Sub-section 6: the parameter count (u32).
    void ckWrite_Param(plat::CFile* file) const;
    int ckRead_Param(plat::CFile* file);

    // Around a save of the selection only: keeps the file revision, the parameter count, the
    // attributes, the picture information and the properties in the holders and clears the
    // properties and every attribute field; the end puts them all back.
    void _ckBeginSaveSel(CZlFileAtt& att, CZlPicInfo& pic, CZlProp& prop, int& revision, int& paramCn);
    void _ckEndSaveSel(const CZlFileAtt& att, const CZlPicInfo& pic, const CZlProp& prop, int revision, int paramCn);

    CZlTag m_tag;                     // directory
    int32_t m_iRevFile = kCurRevision;   // the revision the file was read as
    int32_t m_iRevTarget = kCurRevision; // the revision the next write produces
    int32_t m_iParamCn = 0;           // parameter count
    int32_t m_bSelOnly = 0;           // write the selection only
    int32_t m_bSymbol = 0;            // write as a symbol
    // 1 while the drawing saves to a named file, 2 for other saves, 0 between saves.
    int32_t m_iSaveState = 0;
    CZlFileAtt m_fileAtt;
    CZlPicInfo m_picInfo;
    CZlProp m_prop;
    CZlRef m_ref;
    CZlEnv m_env;
    CZlDef m_def;
};
