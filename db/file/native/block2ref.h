#pragma once
// Blocks written for the older edition (revisions up to 10): the blocks folder of one save,
// the flattening of blocks that can become symbols again into symbol headers and members, and
// the partial copy of one database into another that a block file is made from.

#include "db/core/grp_path.h"
#include "platform/win_types.h"

#include <QString>

class CZlBase;
class CZlEntGrp;

namespace zlb2r {
// Parts of a database _coDupEx copies, by bit.
enum : DWORD {
    DUP_FILEATT = 0x2,    // file attributes
    DUP_WINDOW = 0x4,     // the stored window
    DUP_GROUPS = 0x8,     // drawing groups with their comments
    DUP_LAYERS = 0x10,    // layer table, current layer and the one-layer switch
    DUP_VIEW = 0x40,      // view data with its point lists
    DUP_PARAMCN = 0x80,   // parameter count
    DUP_PROPS = 0x100,    // property items
    DUP_ENV = 0x400,      // environment
    DUP_DEF = 0x800,      // default attributes
    DUP_FONTS = 0x1000,   // font table
    DUP_BASEPT = 0x2000,  // the picture's base point
    DUP_ORIGINS = 0x4000, // current point and relative origin
    DUP_NESTSCALE = 0x8000,
    DUP_ROOT = 0x10000 // the root entity group
};
// What a block file takes of the drawing it comes from.
constexpr DWORD kBlockFileMask =
    ~DWORD(0x1 | DUP_FILEATT | DUP_PARAMCN | DUP_PROPS | DUP_BASEPT | DUP_ORIGINS | DUP_NESTSCALE | DUP_ROOT);
// The blocks folder of an output file: its folder, then its name without the extension and
// ".blocks"; empty when the output path names no file.
QString blocksFolderOf(const QString& outPath);
} // namespace zlb2r

// Around the whole-file write of a database for revisions up to 10: blocks that can become
// symbols again (every block with the database's flattening switch) are replaced, in a
// temporary root group, by a symbol header and copies of their members marked as symbol
// members; the destructor puts the drawing's groups back. Above revision 10, or without such
// blocks, nothing happens.
class _CO2ZorpStack {
public:
    explicit _CO2ZorpStack(CZlBase& base);
    ~_CO2ZorpStack();
    _CO2ZorpStack(const _CO2ZorpStack&) = delete;
    _CO2ZorpStack& operator=(const _CO2ZorpStack&) = delete;
    // Whether the temporary group is in place.
    bool active() const { return m_tmp != nullptr; }

private:
    CZlBase& m_base;
    CZlEntGrp* m_tmp = nullptr;
    CZlEntGrp* m_root = nullptr;
    CZlEntGrp* m_ed = nullptr;
};
