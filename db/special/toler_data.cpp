// Tolerance and datum data: copies, comparison, row operations, merging, datum lists and the
// file records. Readers bound every count by the bytes left in the file before they make
// room, and the row chain is read, copied and destroyed without recursion.

#include "db/special/toler_data.h"

#include "db/core/num_util.h"
#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "db/special/gt_attr.h"

#include <QtGlobal>

#include <cmath>

using namespace zlrec;

namespace {

// Smallest stored datum reference: form, reserved, a string field of at least one byte,
// width, common flag.
constexpr uint64_t kTolMinDatumBytes = 12;

} // namespace

// ---------------------------------------------------------------- datum texts

void _CMtDatum::ckWrite(plat::CFile* file, int revision) const {
    // The form code and a zero byte come first, then the text, so ckRead has to take them in this
    // order. With a string field of at least one byte this part is 3 bytes or more, which counts
    // towards kTolMinDatumBytes.
    writeU8(file, m_byForm);
    writeU8(file, 0);
    muWriteStr(file, m_str, revision, 0);
}

// The form is stored only once both leading bytes have arrived, so a file that ends before them
// leaves the datum unchanged, while a failing string leaves the new form already set. The second
// byte is read to keep the position and then dropped.
int _CMtDatum::ckRead(plat::CFile* file, int revision) {
    uint8_t form = 0, res = 0;
    if (!readU8(file, form) || !readU8(file, res)) return 0;
    m_byForm = form;
    return muReadStr(file, m_str, revision, 0) ? 1 : 0;
}

// The common datum is cloned rather than shared, because each reference owns its own through a
// unique_ptr. The copy constructor runs through here too, and without a common datum in the source
// the target's is deleted.
_CMrDatum& _CMrDatum::operator=(const _CMrDatum& o) {
    if (this == &o) return *this;
    _CMtDatum::operator=(o);
    m_dWidth = o.m_dWidth;
    if (o.m_pCom)
        m_pCom = std::make_unique<_CMtDatum>(*o.m_pCom);
    else
        m_pCom.reset();
    return *this;
}

// The width becomes 0 whatever its sign, so a fixed negative width is lost here too, unlike in
// _coInvalidTmp. An empty commonText makes commonForm irrelevant.
void _CMrDatum::ckSetDatum(const QString& text, BYTE form, const QString& commonText, BYTE commonForm) {
    _CMtDatum::ckSetDatum(text, form);
    m_dWidth = 0.0;
    if (commonText.isEmpty()) {
        m_pCom.reset();
        return;
    }
    // An existing common datum is refilled in place, so a pointer obtained from thisDatumCom stays
    // valid across a change of text.
    if (!m_pCom) m_pCom = std::make_unique<_CMtDatum>();
    m_pCom->ckSetDatum(commonText, commonForm);
}

void _CMrDatum::ckEmpty() {
    _CMtDatum::ckEmpty();
    m_dWidth = 0.0;
    m_pCom.reset();
}

// The work string is scratch space shared by the calls and holds the last text looked at
// afterwards, possibly an empty one. The result is the size of the whole list, including entries
// that were there before the call.
int _CMrDatum::coGetDatumList(QStringList& list, QString& work, int unique) const {
    auto put = [&](const _CMtDatum& d) {
        if (!d.coGetDatumStr(work)) return;
        if (unique)
            _ohIncDatum(list, work);
        else
            list.append(work);
    };
    put(*this);
    if (m_pCom) put(*m_pCom);
    return int(list.size());
}

int _CMrDatum::ckIsSameD(const _CMrDatum& o) const {
    if (!_CMtDatum::ckIsSameD(o)) return 0;
    // If either common datum is missing, the references match only when both are missing. The line
    // also guards the dereference that follows. Cell widths take no part in the comparison.
    if (!m_pCom || !o.m_pCom) return (!m_pCom && !o.m_pCom) ? 1 : 0;
    return m_pCom->ckIsSameD(*o.m_pCom);
}

void _CMrDatum::ckWrite(plat::CFile* file, int revision) const {
    _CMtDatum::ckWrite(file, revision);
    writeF64(file, m_dWidth);
    writeU8(file, m_pCom ? 1 : 0);
    if (m_pCom) m_pCom->ckWrite(file, revision);
}

// Clearing first removes an earlier common datum, which would otherwise survive a record whose
// flag is 0.
int _CMrDatum::ckRead(plat::CFile* file, int revision) {
    ckEmpty();
    if (!_CMtDatum::ckRead(file, revision)) return 0;
    double w = 0.0;
    uint8_t flag = 0;
    if (!readF64(file, w) || !readU8(file, flag)) return 0;
    // A width that is NaN or infinite turns into 0, which means not measured. Negative values
    // pass, since they stand for fixed widths.
    m_dWidth = std::isfinite(w) ? w : 0.0;
    // Only bit 0 of the flag byte decides whether a common datum follows.
    if (!(flag & 1)) return 1;
    m_pCom = std::make_unique<_CMtDatum>();
    return m_pCom->ckRead(file, revision);
}

// ---------------------------------------------------------------- datum arrays

int _CMrDatumAr::SetMaxSize(int n, int) {
    // The capacity only grows: a smaller or negative n changes nothing, and the second argument is
    // ignored.
    if (n > 0 && size_t(n) > m_ar.capacity()) m_ar.reserve(size_t(n));
    return GetSize();
}

void _CMrDatumAr::_coInvalidTmp() {
    for (_CMrDatum& d : m_ar)
        d._coInvalidTmp();
}

int _CMrDatumAr::coGetDatumList(QStringList& list, QString& work, int unique) const {
    for (const _CMrDatum& d : m_ar)
        d.coGetDatumList(list, work, unique);
    return int(list.size());
}

// Cells are compared position by position, so the same datums in another order count as different.
int _CMrDatumAr::ckIsSameD(const _CMrDatumAr& o) const {
    if (m_ar.size() != o.m_ar.size()) return 0;
    for (size_t i = 0; i < m_ar.size(); ++i)
        if (!m_ar[i].ckIsSameD(o.m_ar[i])) return 0;
    return 1;
}

void _CMrDatumAr::ckWrite(plat::CFile* file, int revision) const {
    writeU32(file, uint32_t(int32_t(m_ar.size())));
    for (const _CMrDatum& d : m_ar)
        d.ckWrite(file, revision);
}

int _CMrDatumAr::ckRead(plat::CFile* file, int revision) {
    m_ar.clear();
    int32_t n = 0;
    // The old references are already gone at this point, so a failing count leaves the array
    // empty.
    if (!readI32(file, n) || n < 0) return 0;
    // Each reference takes at least kTolMinDatumBytes: a count the file cannot hold fails
    // before anything is allocated.
    if (uint64_t(n) > bytesLeft(file) / kTolMinDatumBytes) return 0;
    // The count has passed the size check, so the reservation is bounded by the file: with 120
    // bytes left, at most 10 references are accepted.
    m_ar.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        // The element is added first and then read in place. If its read fails, it stays as the
        // last, partly filled entry.
        m_ar.emplace_back();
        if (!m_ar.back().ckRead(file, revision)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- rows

_CMbTolerD::~_CMbTolerD() { _coDelNext(); }

// Each row is cut from its successor before it is deleted, so the destructor it runs finds an
// empty tail. Without the cut, every destructor would start on the rest of the chain, one call
// nested in the next.
void _CMbTolerD::_coDelNext() {
    _CMbTolerD* p = m_pNext;
    m_pNext = nullptr;
    while (p) {
        _CMbTolerD* next = p->m_pNext;
        p->m_pNext = nullptr;
        delete p;
        p = next;
    }
}

// The count includes this row, so it is at least 1. It is taken from this row onwards, not from
// the head of the chain.
int _CMbTolerD::coGetRowCn() const {
    int n = 0;
    for (const _CMbTolerD* r = this; r; r = r->m_pNext)
        ++n;
    return n;
}

// A row with two values takes two text lines: a single, a double and a single row give 1 + 2 + 1 =
// 4. The frame height is built on this number.
int _CMbTolerD::coGetLnCn() const {
    int n = 0;
    for (const _CMbTolerD* r = this; r; r = r->m_pNext)
        n += r->coIsDblVal() ? 2 : 1;
    return n;
}

_CMbTolerD* _CMbTolerD::rowMbTolerD(int n) {
    return const_cast<_CMbTolerD*>(static_cast<const _CMbTolerD*>(this)->rowMbTolerD(n));
}

// Index 0 is this row itself. A negative index or one past the end gives null, which callers have
// to test.
const _CMbTolerD* _CMbTolerD::rowMbTolerD(int n) const {
    if (n < 0) return nullptr;
    const _CMbTolerD* r = this;
    for (; r && n > 0; --n)
        r = r->m_pNext;
    return r;
}

int _CMbTolerD::indexLn2Row(int line) const {
    int ln = 0, idx = 0, last = 0;
    for (const _CMbTolerD* r = this; r; r = r->m_pNext, ++idx) {
        if (ln == line) return idx;
        ++ln;
        if (r->coIsDblVal()) {
            if (ln == line) return idx;
            ++ln;
        }
        last = idx;
    }
    return last;
}

// The test after the assertion covers builds in which assertions are compiled out, and keeps a bad
// index from reaching ElementAt, which would stop the program.
_CMrDatum* _CMbTolerD::theDtmAt(int i) {
    Q_ASSERT_X(i >= 0 && i < coGetDtmCn(), "theDtmAt", "datum index outside the row");
    if (i < 0 || i >= coGetDtmCn()) return nullptr;
    return &m_dtm.ElementAt(i);
}

// The result is the row's datum count plus 2, so a row with 3 datums gives 5. A row index outside
// the chain gives 0.
int _CMbTolerD::coGetVolCn(int n) const {
    const _CMbTolerD* r = rowMbTolerD(n);
    return r ? r->_coGetVolCn() : 0;
}

// Looks at this row only, not at the rows behind it. The second text matters only while the
// double-value flag is set.
int _CMbTolerD::coIsValFin() const {
    if (m_strVal.isEmpty()) return 0;
    if (coIsDblVal() && m_strVal2.isEmpty()) return 0;
    return 1;
}

// Any rows already linked behind the new one come along with it. The row must not be in this chain
// already, because the link would then close a loop and the walks over the chain would not end.
void _CMbTolerD::_coAdd(_CMbTolerD* row) {
    if (!row) return;
    _CMbTolerD* r = this;
    while (r->m_pNext)
        r = r->m_pNext;
    r->m_pNext = row;
}

int _CMbTolerD::coDelRow(int n) {
    const int rows = coGetRowCn();
    if (rows <= 1 || n < 0 || n >= rows) return 0;
    // The first row is this object itself, often part of a larger frame object, so it cannot be
    // deleted. It takes over the second row's contents and the second object goes instead: from A,
    // B, C the head then holds B and is followed by C. Pointers to the former second row become
    // invalid.
    if (n == 0) {
        _CMbTolerD* second = m_pNext;
        second->_ckCopy(*this);
        m_pNext = second->m_pNext;
        // The link must be cleared before the delete, or the destructor would take all following
        // rows with it, which the head now points to.
        second->m_pNext = nullptr;
        delete second;
        return 1;
    }
    _CMbTolerD* prev = rowMbTolerD(n - 1);
    _CMbTolerD* del = prev->m_pNext;
    prev->m_pNext = del->m_pNext;
    // As with the first row, the removed row lets go of its tail, which the previous row has just
    // taken over.
    del->m_pNext = nullptr;
    delete del;
    return 1;
}

// The link is left out on purpose, since coDelRow and ckCopy set it themselves. Cached widths
// travel with the texts, and a new persistent field of the row has to be added here to survive
// copying.
void _CMbTolerD::_ckCopy(_CMbTolerD& t) const {
    if (&t == this) return;
    t.m_bySymCode = m_bySymCode;
    t.m_byFlags = m_byFlags;
    t.m_bySyCirc = m_bySyCirc;
    t.m_byForm = m_byForm;
    t.m_dValWidth = m_dValWidth;
    t.m_strVal = m_strVal;
    t.m_strVal2 = m_strVal2;
    t.m_dtm = m_dtm;
}

// The two chains must not share rows: dropping the target's tail would destroy rows that are still
// to be read.
void _CMbTolerD::ckCopy(_CMbTolerD& target) const {
    if (&target == this) return;
    _CMbTolerD* t = &target;
    for (const _CMbTolerD* s = this; s; s = s->m_pNext) {
        // This does its work in the first pass, where it frees the target's old rows. Rows made
        // below have no tail yet.
        t->_coDelNext();
        s->_ckCopy(*t);
        // A new row is made only when the source has another one, so the target ends with the same
        // row count and no empty row behind it.
        if (s->m_pNext) {
            t->m_pNext = new _CMbTolerD();
            t = t->m_pNext;
        }
    }
}

int _CMbTolerD::_ckIsSameMbD(const _CMbTolerD& o) const {
    const _CMbTolerD* a = this;
    const _CMbTolerD* b = &o;
    for (; a && b; a = a->m_pNext, b = b->m_pNext) {
        if (a->m_bySymCode != b->m_bySymCode || a->m_byFlags != b->m_byFlags) return 0;
        if (a->m_bySyCirc != b->m_bySyCirc || a->m_byForm != b->m_byForm) return 0;
        if (a->m_strVal != b->m_strVal) return 0;
        // The flags were found equal above, so testing one side is enough. A second text left
        // behind in a single-value row does not make rows differ.
        if (a->coIsDblVal() && a->m_strVal2 != b->m_strVal2) return 0;
        if (!a->m_dtm.ckIsSameD(b->m_dtm)) return 0;
    }
    // The loop stops at the end of the shorter chain, so both must have run out for the chains to
    // be equal.
    return (!a && !b) ? 1 : 0;
}

int _CMbTolerD::ckIsSameMbD(const _CMbTolerD& o) const {
    if (coGetRowCn() != o.coGetRowCn()) return 0;
    return _ckIsSameMbD(o);
}

int _CMbTolerD::coGetDatumList(QStringList& list, QString& work, int unique) const {
    for (const _CMbTolerD* r = this; r; r = r->m_pNext)
        r->m_dtm.coGetDatumList(list, work, unique);
    return int(list.size());
}

void _CMbTolerD::_coInvalidTmp() {
    for (_CMbTolerD* r = this; r; r = r->m_pNext) {
        if (r->m_dValWidth > 0.0) r->m_dValWidth = 0.0;
        r->m_dtm._coInvalidTmp();
    }
}

// This object stays the head in both cases. With rows A, B here and C in the other, the result is
// A, B, C, or C, A, B with otherFirst, where the own rows are first saved into the new chain. That
// chain passes to _coAdd, which takes ownership.
void _CMbTolerD::_coMerge(const _CMbTolerD& other, int otherFirst) {
    auto* row = new _CMbTolerD();
    if (otherFirst) {
        ckCopy(*row);
        // other may share rows with nothing of this chain (copies are always deep), so the
        // chain can be replaced in place.
        other.ckCopy(*this);
    } else {
        other.ckCopy(*row);
    }
    _coAdd(row);
}

void _CMbTolerD::ckWrite(plat::CFile* file, int revision) const {
    for (const _CMbTolerD* r = this; r; r = r->m_pNext) {
        writeU8(file, r->m_bySymCode);
        writeU8(file, r->m_byFlags);
        writeU8(file, r->m_bySyCirc);
        writeU8(file, r->m_byForm);
        writeU32(file, 0);
        writeF64(file, r->m_dValWidth);
        muWriteStr(file, r->m_strVal, revision, 0);
        // The second text is stored only for a double-value row. The reader knows this from the
        // flags byte, which therefore has to come before the texts.
        if (r->coIsDblVal()) muWriteStr(file, r->m_strVal2, revision, 0);
        r->m_dtm.ckWrite(file, revision);
        // Each row ends with a marker that says whether another follows. No row count is stored.
        writeU32(file, r->m_pNext ? 1 : 0);
    }
}

int _CMbTolerD::ckRead(plat::CFile* file, int revision) {
    _coDelNext();
    _CMbTolerD* r = this;
    for (int rows = 1;; ++rows) {
        uint8_t b[4];
        uint32_t res = 0;
        double w = 0.0;
        if (!readExact(file, b, 4) || !readU32(file, res) || !readF64(file, w)) return 0;
        r->m_bySymCode = b[0];
        r->m_byFlags = b[1];
        r->m_bySyCirc = b[2];
        r->m_byForm = b[3];
        // A non-finite width would spoil every sum of cell widths, so it is turned into not
        // measured.
        r->m_dValWidth = std::isfinite(w) ? w : 0.0;
        if (!muReadStr(file, r->m_strVal, revision, 0)) return 0;
        if (r->coIsDblVal()) {
            if (!muReadStr(file, r->m_strVal2, revision, 0)) return 0;
        } else {
            // The first row is an existing object that may still hold a second text from earlier
            // use, and the record has none to replace it.
            r->m_strVal2.clear();
        }
        if (!r->m_dtm.ckRead(file, revision)) return 0;
        uint32_t next = 0;
        if (!readU32(file, next)) return 0;
        if (!(next & 1)) return 1;
        // A chain of exactly kMaxRows rows still loads, and the read fails only when that last row
        // announces another. This bounds the chain whatever the markers say.
        if (rows >= kMaxRows) return 0;
        // The new row is linked before it is read, so it already belongs to the chain if its read
        // fails, and the head's destructor frees it.
        r->m_pNext = new _CMbTolerD();
        r = r->m_pNext;
    }
}

// ---------------------------------------------------------------- text attributes

_CMaTolerD::_CMaTolerD() {
    m_font.m_byPlace = 2;
    m_fontCmt.m_byPlace = 3;
}

void _CMaTolerD::_coMerge(const _CMaTolerD& other, int otherFirst) {
    // The result is built in a separate string because one of the two references is the text being
    // replaced. "A" merged with "B" gives the two on separate lines, with "B" on top under
    // otherFirst. If one side is empty, the other is taken without a line break.
    auto merge = [otherFirst](QString& mine, const QString& theirs) {
        const QString& a = otherFirst ? theirs : mine;
        const QString& b = otherFirst ? mine : theirs;
        QString out;
        if (b.isEmpty())
            out = a;
        else if (a.isEmpty())
            out = b;
        else {
            out = a + QLatin1Char('\n') + b;
            _ohTrimStrLen(out, 0);
        }
        mine = out;
    };
    merge(m_strCmt1, other.m_strCmt1);
    merge(m_strCmt2, other.m_strCmt2);
}

void _CMaTolerD::ckWrite(plat::CFile* file, int revision) const {
    // This is the layout number whose bit 0 ckRead tests. It has to stay set as long as the
    // comment attributes are written below.
    writeU32(file, 1);
    const_cast<_CZlFont&>(m_font).ckWriteZil(file, revision);
    const_cast<_CZlFont&>(m_fontCmt).ckWriteZil(file, revision);
    ohWriteColor(file, m_mcCmt, revision);
    writeU8(file, m_byCmtPen);
    muWriteStr(file, m_strCmt1, revision, 0);
    muWriteStr(file, m_strCmt2, revision, 0);
    ohWriteColor(file, m_mcFrame, revision);
    writeU8(file, m_byFramePen);
    writeF64(file, m_dRowH);
    writeF64(file, m_dMargin);
}

int _CMaTolerD::ckRead(plat::CFile* file, int revision) {
    int32_t ver = 0;
    if (!readI32(file, ver)) return 0;
    if (!m_font.ckReadZil(file, revision)) return 0;
    // The comment attributes lie between the tolerance font and the comment texts, so this choice
    // also decides where the rest of the record is read from.
    if (ver & 1) {
        uint8_t pen = 0;
        if (!m_fontCmt.ckReadZil(file, revision) || !ohReadColor(file, m_mcCmt, revision) || !readU8(file, pen))
            return 0;
        m_byCmtPen = pen;
    } else {
        m_fontCmt = m_font;
        m_mcCmt.setIndex(1);
        m_byCmtPen = 1;
    }
    uint8_t pen = 0;
    double h = 0.0, m = 0.0;
    if (!muReadStr(file, m_strCmt1, revision, 0) || !muReadStr(file, m_strCmt2, revision, 0)) return 0;
    if (!ohReadColor(file, m_mcFrame, revision) || !readU8(file, pen) || !readF64(file, h) || !readF64(file, m))
        return 0;
    m_byFramePen = pen;
    m_dRowH = std::isfinite(h) ? h : 0.0;
    m_dMargin = std::isfinite(m) ? m : 0.0;
    // Both fonts are limited only here, after either branch has filled the comment font, so a
    // comment font copied from the tolerance font is covered as well.
    m_font.ckLimitFont();
    m_fontCmt.ckLimitFont();
    return 1;
}

// ---------------------------------------------------------------- frame data

void _CTvTolerD::ckCopy(_CTvTolerD& t) const {
    if (&t == this) return;
    // The cast picks the assignment of the attribute base. Assigning the whole object would call
    // operator=, which calls this method again without end.
    static_cast<_CMaTolerD&>(t) = *this;
    _CMbTolerD::ckCopy(t);
}

void _CTvTolerD::_ckCopyD(_CTvTolerD& t) const {
    if (&t == this) return;
    t.m_strCmt1 = m_strCmt1;
    t.m_strCmt2 = m_strCmt2;
    _CMbTolerD::ckCopy(t);
}

int _CTvTolerD::_ckIsSameD(const _CTvTolerD& o) const {
    if (m_strCmt1 != o.m_strCmt1 || m_strCmt2 != o.m_strCmt2) return 0;
    return ckIsSameMbD(o);
}

// Fonts, colours, pens, row height and margin stay as they are, and the chain shrinks to its first
// row.
void _CTvTolerD::_coEmptyD(int keepSymbol) {
    if (!keepSymbol) {
        m_bySymCode = 0;
        m_byFlags = 0;
        m_bySyCirc = 0;
    }
    m_byForm = 0;
    m_strVal.clear();
    m_strVal2.clear();
    m_strCmt1.clear();
    m_strCmt2.clear();
    // Needed when keepSymbol has left the flags alone: the second text is gone, so the
    // double-value flag must go too. Flags 0x03 become 0x02, which keeps FL_OUTALL.
    coSetDblVal(0);
    m_dtm.RemoveAll();
    _coDelNext();
}

// Both bases have a merge of their own, so each is called by name. Passing the same otherFirst
// keeps the comment lines in the same order as the rows.
void _CTvTolerD::_coMerge(const _CTvTolerD& other, int otherFirst) {
    _CMaTolerD::_coMerge(other, otherFirst);
    _CMbTolerD::_coMerge(other, otherFirst);
}

void _CTvTolerD::ckWrite(plat::CFile* file, int revision) const {
    _CMaTolerD::ckWrite(file, revision);
    _CMbTolerD::ckWrite(file, revision);
}

int _CTvTolerD::ckRead(plat::CFile* file, int revision) {
    if (!_CMaTolerD::ckRead(file, revision)) return 0;
    return _CMbTolerD::ckRead(file, revision);
}

// This shorter record has no layout number and no attributes, so _ckReadD must read it back, not
// ckRead.
void _CTvTolerD::_ckWriteD(plat::CFile* file, int revision) const {
    muWriteStr(file, m_strCmt1, revision, 0);
    muWriteStr(file, m_strCmt2, revision, 0);
    _CMbTolerD::ckWrite(file, revision);
}

int _CTvTolerD::_ckReadD(plat::CFile* file, int revision) {
    if (!muReadStr(file, m_strCmt1, revision, 0) || !muReadStr(file, m_strCmt2, revision, 0)) return 0;
    return _CMbTolerD::ckRead(file, revision);
}

// ---------------------------------------------------------------- leader data

int _kChkGtLine(int n, const tagDVT2D* pts) {
    // With fewer than two points the loop does not run, the list passes and pts is not touched.
    for (int i = 1; i < n; ++i) {
        const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
        // Squared lengths are compared to avoid a root: 1e-12 is the square of 1e-6. A step of
        // (3e-7, 4e-7) has the square 2.5e-13 and fails.
        if (dx * dx + dy * dy < 1e-12) return 0;
    }
    return 1;
}

int _CTvTolerL::_ckChkOpGtLine() const { return _kChkGtLine(m_pts.ckGetCn(), m_pts.ckGetVts()); }

// The line starts a gap away from the base and ends beyond the first leader point. With base (0,
// 0), direction (1, 0), gap 1, overshoot 2, first point (50, 0), no triangle and s = 10 it runs
// from (10, 0) to (70, 0). The direction is used as stored, so a length other than 1 would stretch
// both distances. The extension-line flag is not tested here.
int _CTvTolerL::_coCalLineH(double s, tagDVT2D* out) const {
    Q_ASSERT_X(m_pts.ckGetCn() > 0, "_coCalLineH", "leader without points");
    if (m_pts.ckGetCn() < 1 || !out) return 0;
    const tagDVT2D& p0 = m_pts.GetAt(0);
    // The virtual call adds half the triangle's width for datums, so the overshoot is counted from
    // the triangle's corner rather than its middle.
    const double over = (m_dHOver + _coGetTmTrWidthHalf()) * s;
    out[0] = {m_vtHBase.x + m_dHGap * s * m_vtHDir.x, m_vtHBase.y + m_dHGap * s * m_vtHDir.y};
    out[1] = {p0.x + over * m_vtHDir.x, p0.y + over * m_vtHDir.y};
    return 1;
}

void _CTvTolerL::ckWrite(plat::CFile* file, int revision) const {
    writeU8(file, m_byFlags);
    writeU8(file, m_byRes);
    writeU8(file, m_byTermKind);
    writeU8(file, m_byStyle);
    writeF64(file, m_dLink);
    writeF64(file, m_dTermSize);
    m_pts.ckWrite(file);
    // The extension-line block exists only with FL_HLINE, and the flags byte at the start of the
    // record tells the reader so.
    if (!coHasHLine()) return;
    ohWriteColor(file, m_mcH, revision);
    writeU8(file, m_byHPen);
    writeF64(file, m_dHGap);
    writeF64(file, m_dHOver);
    writeF64(file, m_vtHBase.x);
    writeF64(file, m_vtHBase.y);
    writeF64(file, m_vtHDir.x);
    writeF64(file, m_vtHDir.y);
}

int _CTvTolerL::ckRead(plat::CFile* file, int revision) {
    uint8_t b[4];
    double link = 0.0, size = 0.0;
    if (!readExact(file, b, 4) || !readF64(file, link) || !readF64(file, size)) return 0;
    m_byFlags = b[0];
    m_byRes = b[1];
    m_byTermKind = b[2];
    m_byStyle = b[3];
    m_dLink = std::isfinite(link) ? link : 0.0;
    m_dTermSize = std::isfinite(size) ? size : 0.0;
    if (!m_pts.ckRead(file)) return 0;
    // A non-finite coordinate fails the whole read, whereas a bad link length or terminator size
    // above just becomes 0.
    for (int i = 0; i < m_pts.ckGetCn(); ++i) {
        tagDVT2D& p = m_pts.ElementAt(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    }
    // The flag comes from the byte just read. Without it the extension fields keep the values they
    // had before the call.
    if (!coHasHLine()) return 1;
    uint8_t pen = 0;
    double v[6];
    if (!ohReadColor(file, m_mcH, revision) || !readU8(file, pen)) return 0;
    // The six numbers are collected first and stored only when all are present and finite, in the
    // order gap, overshoot, base x and y, direction x and y.
    for (double& d : v)
        if (!readF64(file, d) || !std::isfinite(d)) return 0;
    m_byHPen = pen;
    m_dHGap = v[0];
    m_dHOver = v[1];
    m_vtHBase = {v[2], v[3]};
    m_vtHDir = {v[4], v[5]};
    return 1;
}

// ---------------------------------------------------------------- datum label data

_CTvDatumD::_CTvDatumD() { m_font.m_byPlace = 2; }

// The output is assigned even when the result is 0, so an empty label also clears whatever out
// held.
int _CTvDatumD::coGetDatumStr(QString& out) const {
    out = m_strLabel;
    return m_strLabel.isEmpty() ? 0 : 1;
}

void _CTvDatumD::ckWrite(plat::CFile* file, int revision) const {
    ohWriteColor(file, m_mcBox, revision);
    writeU8(file, m_byBoxPen);
    writeF64(file, m_dBoxSize);
    writeF64(file, m_dBoxMargin);
    const_cast<_CZlFont&>(m_font).ckWriteZil(file, revision);
    muWriteStr(file, m_strLabel, revision, 0);
}

int _CTvDatumD::ckRead(plat::CFile* file, int revision) {
    uint8_t pen = 0;
    double size = 0.0, margin = 0.0;
    if (!ohReadColor(file, m_mcBox, revision) || !readU8(file, pen) || !readF64(file, size) ||
        !readF64(file, margin) || !m_font.ckReadZil(file, revision))
        return 0;
    // Pen, size and margin are stored only after the whole group up to the font has been read,
    // though colour and font are filled directly and may have changed by the time a read fails.
    m_byBoxPen = pen;
    m_dBoxSize = std::isfinite(size) ? size : 0.0;
    m_dBoxMargin = std::isfinite(margin) ? margin : 0.0;
    m_font.ckLimitFont();
    return muReadStr(file, m_strLabel, revision, 0) ? 1 : 0;
}

// Both bases have a record of their own, label data first. The leader part has no marker in front,
// so ckRead has to keep this order.
void _CTvDatum::ckWrite(plat::CFile* file, int revision) const {
    _CTvDatumD::ckWrite(file, revision);
    _CTvDatumL::ckWrite(file, revision);
}

int _CTvDatum::ckRead(plat::CFile* file, int revision) {
    if (!_CTvDatumD::ckRead(file, revision)) return 0;
    return _CTvDatumL::ckRead(file, revision);
}
