/*
 * Records the placing of a text file's lines and replays it. The record holds all the inputs of
 * the placement, not the resulting entities, so redo runs the placement again. Undo needs only the
 * entity count from before and removes the surplus. Begin must therefore run before the lines are
 * placed, and later additions must be undone first. Both directions read and check the whole
 * record before they change the group.
 */
#include "db/edit/undo/cmd_text_file.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/text/atext.h"

#include <QString>

#include <memory>
#include <vector>

using namespace zlundo;

namespace {

const CKCmdRegistrar kRegisteredCmdTextFile({CKCmdTextFile::kType}, &_ckMakeCmdOf<CKCmdTextFile>);

// The template is held by a unique_ptr, so it is released on each way out, including a raised file
// exception.
struct Stored {
    std::unique_ptr<CZlAText, CKObjZilDel> tmpl{new CZlAText};
    QString text;
    int mode = 0;
    std::vector<tagDVT2D> points;
    int before = 0;
};

// Reads the whole record; raises the file exception on a short or damaged record.
void readStored(plat::CFile* f, Stored& s) {
    // Begin writes 0 or 1 here, so a larger value means a damaged record.
    const uint8_t blanked = readU8(f);
    if (blanked > 1 || !s.tmpl->ckReadZil(f, CZlHead::kCurRevision)) fail(f);
    // The placed lines take the template's blanked bit, which its record does not keep.
    if (blanked)
        s.tmpl->SetBlankedBit();
    else
        s.tmpl->ClearBlankedBit();
    const int len = readCount(f, 2);
    // Each unit takes two bytes: a length of 3 reads 6 bytes, and fewer than that counts as
    // damage.
    std::vector<BYTE> bytes(size_t(len) * 2);
    if (len > 0 && f->Read(bytes.data(), UINT(bytes.size())) != UINT(bytes.size())) fail(f);
    s.text.resize(len);
    // Units are put together low byte first, matching putLE16 in begin, whatever the byte order of
    // the machine.
    for (int i = 0; i < len; ++i) s.text[i] = QChar(char16_t(plat::getLE16(bytes.data() + 2 * i)));
    s.mode = readI32(f);
    const int k = readCount(f, 16);
    // The placement reads one point for mode 0, three for mode 1 and two for the others.
    const int needed = s.mode == 0 ? 1 : s.mode == 1 ? 3 : 2;
    // Spare points are accepted up to three: mode 0 passes with 1 to 3 points, mode 1 only with
    // exactly 3.
    if (k > 3 || k < needed) fail(f);
    for (int i = 0; i < k; ++i) s.points.push_back(readPt(f));
    s.before = readI32(f);
    if (s.before < 0) fail(f);
}

} // namespace

int CKCmdTextFile::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<const CKCmdTextFileParam*>(data);
    CZlEntGrp* grp = thisEntGrp();
    // A null point array is accepted only with a count of 0.
    if (!p || !p->tmpl || !p->text || !grp || p->count < 0 || (p->count > 0 && !p->points)) return 0;
    p->tmpl->m_str.clear();
    try {
        writeU8(m_pFile, uint8_t(p->tmpl->IsBlanked()));
        p->tmpl->ckWriteZil(m_pFile, CZlHead::kCurRevision);
        const QString& t = *p->text;
        writeI32(m_pFile, int32_t(t.size()));
        std::vector<BYTE> units(size_t(t.size()) * 2);
        for (qsizetype i = 0; i < t.size(); ++i) plat::putLE16(units.data() + 2 * i, t[i].unicode());
        if (!units.empty()) m_pFile->Write(units.data(), UINT(units.size()));
        writeI32(m_pFile, p->mode);
        writeI32(m_pFile, p->count);
        for (int i = 0; i < p->count; ++i) writePt(m_pFile, p->points[i]);
        // This is the count before placement; taken later, it would include the new lines and undo
        // would leave them.
        writeI32(m_pFile, grp->ckGetEntCn());
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    p->tmpl->m_str = QStringLiteral("Reqvr");
    return 1;
}

int CKCmdTextFile::ckUndo(CKCmdKnot& knot) {
    return replay(knot, false);
}

int CKCmdTextFile::ckRedo(CKCmdKnot& knot) {
    return replay(knot, true);
}

int CKCmdTextFile::replay(CKCmdKnot& knot, bool redo) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    try {
        _ckSeekRecord(knot);
        Stored s;
        readStored(m_pFile, s);
        if (!redo) {
            // Every entity added after the recorded count is a placed line.
            const int added = grp->ckGetEntCn() - s.before;
            // A group smaller than the recorded count does not fit this record, so nothing is
            // removed. With 10 recorded and 14 present, added is 4.
            if (added < 0) return 0;
            _ckSetChxRegCn(1);
            _ckChxReg(0).kPreReg();
            if (added > 0) grp->ckDec(added, &_ckChxReg(0));
            _ckNoRedoData(knot);
            return 1;
        }
        // readStored has made sure that there are enough points for the mode, so the placement can
        // read them from the array.
        s.tmpl->ckSetTextFile(s.text, m_pBase, s.mode, s.points.data(), 0);
        const int last = grp->ckGetEntCn() - 1;
        // With 10 recorded and three lines placed, last is 12 and the extent covers 10 to 12. If
        // no line was added, last is 9 and no extent is reported.
        _ckSetChxRegCn(last >= s.before ? 1 : 0);
        _ckChxReg(0).kPreReg();
        if (last >= s.before) grp->ckGetReg2D(s.before, last, &_ckChxReg(0));
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}
