#include "db/edit/undo/cmd.h"

#include "db/core/base.h"
#include "db/edit/undo/cmd_tree.h"
#include "platform/file.h"

#include <array>
#include <mutex>

CKCmd::CKCmd(CKCmdTree* tree)
    : m_pTree(tree), m_pBase(tree ? tree->thisBase() : nullptr), m_pFile(tree ? tree->thisFile() : nullptr) {}

CKCmd::~CKCmd() = default;

int CKCmd::ckOnOpeBegin(void*) { return 1; }
int CKCmd::ckOnOpeEnd(void*) { return 1; }
void CKCmd::ckOnOpeAbort(void*) {}

CZlEntGrp* CKCmd::thisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

void CKCmd::_ckSeekRecord(const CKCmdKnot& knot) { m_pFile->Seek(knot.ckGetRecordOffset(), plat::CFile::begin); }

int64_t CKCmd::_ckBeginRedoData() {
    const int64_t start = m_pTree->ckGetEndOffset();
    m_pFile->Seek(start, plat::CFile::begin);
    return start;
}

void CKCmd::_ckEndRedoData(CKCmdKnot& knot, int64_t start) {
    // On disk before the undo changes anything: a write that fails then changes nothing.
    _ckFlush();
    knot.ckSetUndo(start);
    m_pTree->ckSetEndOffset(int64_t(m_pFile->GetPosition()));
}

void CKCmd::_ckNoRedoData(CKCmdKnot& knot) { knot.ckSetUndo(m_pTree->ckGetEndOffset()); }

void CKCmd::_ckFlush() { m_pFile->Flush(); }

void CKCmd::_ckSetChxRegCn(int count) { m_pTree->theChxRegCn() = count; }

CKDReg2D& CKCmd::_ckChxReg(int i) { return m_pTree->theChxReg(i); }

int CKCmd::_ckFileError() {
    if (m_pTree) m_pTree->_ckOnFileError();
    return 0;
}

int CKCmdParent::ckUndo(CKCmdKnot& knot) {
    _ckSetChxRegCn(0);
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdParent::ckRedo(CKCmdKnot&) {
    _ckSetChxRegCn(0);
    return 1;
}

// ---- factory ----

namespace {

constexpr int kMaxCode = 110;

// Records that accept recording (writing nothing) but whose replay always fails, so that a
// history holding one is forgotten when the replay reaches it. No edit records them.
class CKCmdNoReplay : public CKCmd {
public:
    CKCmdNoReplay(CKCmdTree* tree, USHORT type) : CKCmd(tree), m_wType(type) {}
    USHORT ckType() override { return m_wType; }
    int ckUndo(CKCmdKnot&) override { return 0; }
    int ckRedo(CKCmdKnot&) override { return 0; }

private:
    USHORT m_wType;
};

CKCmd* makeParent(CKCmdTree* tree, USHORT type) { return new CKCmdParent(tree, type); }
CKCmd* makeNoReplay(CKCmdTree* tree, USHORT type) { return new CKCmdNoReplay(tree, type); }

// Codes 1 to 110 make records, but 93 and 104 (110: the origin move).
bool isRecordCode(int type) { return type >= 1 && type <= kMaxCode && type != 93 && type != 104; }

struct Table {
    Table() {
        // Parent codes and the markers of clip and symbol steps: nothing written, nothing
        // replayed; each heads a step whose children do the work.
        for (int code : {27, 73, 74, 75, 76, 77, 83, 84, 101, 107, 108, 32, 33, 37}) own[size_t(code)] = makeParent;
        // Corner, division, merge and conversion records of the geometry edits never replay.
        for (int code : {41, 42, 44, 45, 46}) own[size_t(code)] = makeNoReplay;
    }
    std::mutex mutex;
    std::array<CKCmdMaker, kMaxCode + 1> registered{}; // by the record families
    std::array<CKCmdMaker, kMaxCode + 1> own{};        // parent, marker and never-replayed codes
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

bool _ckRegisterCmdMaker(USHORT type, CKCmdMaker make) {
    if (!make || !isRecordCode(type)) return false;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    if (t.registered[type]) return false;
    t.registered[type] = make;
    return true;
}

CKCmdMaker _ckSwapCmdMakerForTests(USHORT type, CKCmdMaker make) {
    if (!isRecordCode(type)) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    const CKCmdMaker old = t.registered[type];
    t.registered[type] = make;
    return old;
}

CKCmdRegistrar::CKCmdRegistrar(std::initializer_list<USHORT> types, CKCmdMaker make) {
    for (USHORT type : types) _ckRegisterCmdMaker(type, make);
}

CKCmd* _ckNewCmd(CKCmdTree* tree, USHORT type) {
    if (!isRecordCode(type)) return nullptr;
    Table& t = table();
    CKCmdMaker make;
    {
        std::lock_guard<std::mutex> guard(t.mutex);
        make = t.registered[type] ? t.registered[type] : t.own[type];
    }
    return make ? make(tree, type) : nullptr;
}
