#pragma once
// Small records of a drawing's file head: the tag directory, the revision record, the file
// attributes, the reference record and the folder record.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <cfloat>
#include <vector>

namespace plat {
class CFile;
}
class CZlHead;

// One directory entry: section id, file offset and length.
struct ZlFileTag {
    WORD m_wId = 0;
    DWORD m_dwOffset = 0;
    DWORD m_dwLength = 0;
};

// The tag directory of a drawing file; empty when new.
class CZlTag {
public:
    // Section ids.
    enum : WORD { TAG_REVISION = 0, TAG_BITMAP = 1, TAG_HEAD = 2, TAG_ENTITY = 3 };

    std::vector<ZlFileTag> m_items;
    // Number of entries.
    int ckGetCn() const { return int(m_items.size()); }
    // The first entry of the id into out: 1, or 0 when there is none.
    int ckGetTagItem(WORD id, ZlFileTag* out) const;
    // Reads the directory at the file's position, which must be the start of the file: the
    // u16 count of entries in use (1 to 6) and that many entries of 10 bytes. 0 (no entries)
    // when the count is out of range or the directory is short.
    int ckRead(plat::CFile* file);
    // Positions the file at the first byte of the section of the id: 1, or 0 when there is
    // no such entry or its offset lies beyond the end of the file.
    int ckSeekTag(plat::CFile* file, WORD id) const;
};

// A small revision record: revision 20 and five words of zero when new.
class _CZlRevEx {
public:
    // Back to the new state.
    void InitZlRevEx() { *this = _CZlRevEx(); }

    int32_t m_iRevision = 20;
    DWORD m_dwV[5] = {0, 0, 0, 0, 0};
};

// The file attributes of a drawing (head sub-section 0): project, drawing name, comment and
// password of at most 20 characters each, and the created and updated dates, each
// (year - 1900) * 10000 + month * 100 + day.
class CZlFileAtt {
public:
    // Longest text in characters.
    static constexpr int kTextMax = 20;
    // Presence bits of the stored record.
    enum : WORD {
        FA_ATTR = 0x1, FA_PROJECT = 0x2, FA_NAME = 0x4, FA_COMMENT = 0x8, FA_PASSWORD = 0x10, FA_CREATED = 0x20,
        FA_UPDATED = 0x40
    };

    // Clears every field.
    void ckEmpty() { *this = CZlFileAtt(); }
    // Writes sub-section 0 for the target revision; texts are cut to 20 characters.
    void ckWrite(plat::CFile* file, int revision) const;
    // Reads sub-section 0 (with a head, sought by its directory; with null at the file's
    // position): fields absent from its presence bits stay empty or zero. 0 when the
    // sub-section is missing, short, or holds a text longer than 20 characters.
    int ckRead(plat::CFile* file, int revision, CZlHead* head);

    // The password is stored as a salted one-way digest, never as typed. An empty text
    // removes the password.
    void ckSetPassword(const QString& typed);
    // 1 when a password is stored.
    int ckHasPassword() const { return m_szPassword[0] ? 1 : 0; }
    // 1 when the typed text matches the stored password: a digest answers to its password only;
    // the plain text another program stores answers to itself, and so does one of the form of
    // the "$" digests of earlier saves, which also answers to its password. 1 for any text
    // when none is stored.
    int ckIsPassword(const QString& typed) const;

    WORD m_wFlag = 0;     // presence bits of the record last read
    BYTE m_byAttr = 0;    // attribute byte, kept as it is
    char16_t m_szProject[kTextMax + 1] = {};
    char16_t m_szName[kTextMax + 1] = {};
    char16_t m_szComment[kTextMax + 1] = {};
    char16_t m_szPassword[kTextMax + 1] = {};
    int32_t m_iCreated = 0;
    int32_t m_iUpdated = 0;
};

// The drawing's insertion base point and its stored reference extent (head sub-section 3,
// 48 bytes). A new record holds the largest double in the minimum corner and the lowest in
// the maximum corner.
class CZlRef {
public:
    // 0 when the region's maximum x is not greater than its minimum x; else the region and 1.
    int ckGetReg2D(CKDReg2D* out) const;
    // Writes sub-section 3.
    void ckWrite(plat::CFile* file) const;
    // Reads sub-section 3 (with a head, sought; with null at the file's position); 0 when
    // it is missing or short.
    int ckRead(plat::CFile* file, CZlHead* head);

    tagDVT2D m_vtBase{0.0, 0.0};
    tagDREG2D m_reg{{DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}};
};

// Folder record of a drawing: three folder paths without a trailing separator (the first
// save's, the last save's and the one the drawing was loaded from).
class _CZlPathRef {
public:
    // The two stored folders in the long string form of the revision.
    void ckWrite(plat::CFile* file, int revision) const;
    // 1 when both arrived.
    int ckRead(plat::CFile* file, int revision);

    QString m_str[3];
};
