#pragma once
// Base of the undo records that keep an index list: reading and writing under the file-error
// rule (a file error forgets the history), the extent of listed entities and the change
// region a replay reports.

#include "db/edit/undo/cmd.h"
#include "db/geom/reg2d.h"
#include "platform/file.h"

#include <vector>

class CZlEntGrp;

class CKCmdListed : public CKCmd {
public:
    using CKCmd::CKCmd;

protected:
    // Seeks to the knot's record and runs read(file): 1 when it returns true, 0 when false;
    // a file error gives 0 after forgetting the history.
    template <class Read>
    int _ckReadRecord(CKCmdKnot& knot, Read read) {
        try {
            _ckSeekRecord(knot);
            return read(m_pFile) ? 1 : 0;
        } catch (const plat::CFileException&) {
            return _ckFileError();
        }
    }
    // Runs write(file) at the write position under the same rule.
    template <class Write>
    int _ckWriteRecord(Write write) {
        try {
            return write(m_pFile) ? 1 : 0;
        } catch (const plat::CFileException&) {
            return _ckFileError();
        }
    }
    // The list names entities of the group (and is not empty).
    static bool _ckValidList(CZlEntGrp& g, const std::vector<int>& list);
    // Reads a record that is one index list into list: 1 when it names entities of g, else 0.
    int _ckReadListRecord(CKCmdKnot& knot, CZlEntGrp& g, std::vector<int>& list);
    // The cached extent of the listed entities (empty when none has one).
    static CKDReg2D _ckExtentOf(CZlEntGrp& g, const std::vector<int>& list);
    // One change region.
    void _ckReportReg(const CKDReg2D& r);
    // The recomputed extent of the listed entities.
    static CKDReg2D _ckCalRegOf(CZlEntGrp& g, const std::vector<int>& list);
    // Ends a replay over the list: reg widened by the listed entities' recomputed extent and
    // reported, the group region recomputed; undo marks that it wrote no redo data. 1.
    int _ckEndListed(CZlEntGrp& g, const std::vector<int>& list, CKDReg2D reg, CKCmdKnot* undoKnot);
};

// A record of one type code whose undo and redo are one replay (undo true or false); the
// record's source defines ckOnOpeBegin and replay for its code.
template <USHORT Code>
class TCKCmdReplayed : public CKCmdListed {
public:
    static constexpr USHORT kType = Code;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override { return replay(knot, true); }
    int ckRedo(CKCmdKnot& knot) override { return replay(knot, false); }

private:
    int replay(CKCmdKnot& knot, bool undo);
};
