// Fuzz target of the clipboard block reader: the block is pasted into a drawing holding two
// lines, one of them selected. Whatever the block holds, the drawing's own entities stay, exactly
// the added entities are selected and none of them is masked; what was pasted is copied again
// as a block, which pastes whole into a new drawing. The same bytes are then read as the paste
// reads a clipboard picture in each of its formats: a picture that reads stays within the
// caps and becomes a static embedded item whose record reads back byte for byte.

#include "cmd/ops/core/op_doc.h"
#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int started = kZilLoadEnv(u"", 0);
    (void)started;
    try {
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlLine* own[2] = {new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), new CZlLine(_CZlEntAttr(), {2, 0}, {3, 1})};
        for (CZlLine* l : own) g.ckInc(l, 1, 0, nullptr);
        plat::CMemFile in(data, UINT(size));
        const int ok = db.ckReadFromClipboard(&in);
        TVFUZZ_CHECK(ok == 0 || ok == 1);
        const int n = g.ckGetEntCn();
        TVFUZZ_CHECK(n >= 2 && g.ckGetEntAt(0) == own[0] && g.ckGetEntAt(1) == own[1]);
        TVFUZZ_CHECK(g.ckGetSelCn() == n - 2);
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = g.ckGetEntAt(i);
            TVFUZZ_CHECK((e->ckIsSelected() != 0) == (i >= 2));
            if (i >= 2) TVFUZZ_CHECK(!e->IsSelMasked());
        }
        plat::CMemFile out(1 << 12);
        db.ckWriteToClipboard(&out);
        out.SeekToBegin();
        CZlBase again(1);
        TVFUZZ_CHECK(again.ckReadFromClipboard(&out) == 1);
        TVFUZZ_CHECK(again.thisEntGrpRoot()->ckGetEntCn() <= n - 2);
    } catch (const plat::CException&) {
        // Memory files raise nothing, and a pasted selection can be copied again: a finding.
        TVFUZZ_CHECK(false);
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* format : {"png", "bmp", "jpeg", "gif"}) {
        const QImage picture = zlclip::readPicture(bytes, format);
        if (picture.isNull()) continue;
        TVFUZZ_CHECK(picture.width() <= 16384 && picture.height() <= 16384 &&
                     qint64(picture.width()) * picture.height() <= (qint64(1) << 26));
        CZilCntrItem item;
        TVFUZZ_CHECK(item.ckCreateStaticFromPicture(picture, CSize(1000, 1000)) == 1);
        try {
            plat::CMemFile out;
            {
                plat::CArchive ar(&out, plat::CArchive::store);
                item.SerializeToOLE1(ar);
                ar.Close();
            }
            out.SeekToBegin();
            CZilCntrItem back;
            plat::CArchive ar(&out, plat::CArchive::load);
            back.SerializeToOLE1(ar);
            TVFUZZ_CHECK(back.ckGetStream() == item.ckGetStream());
        } catch (const plat::CException&) {
            TVFUZZ_CHECK(false);
        }
    }
    return 0;
}
