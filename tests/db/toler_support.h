#pragma once
// Helpers of the tolerancing tests: frame data makers, record round trips through memory
// files, and a drawing with a recording surface for the entity tests.

#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/special/toler_data.h"
#include "platform/file.h"
#include "tests/db/file_records_support.h"
#include "tests/db/drawdb_support.h"
#include "tests/db/text_entity_support.h"

#include <QByteArray>


namespace toltest {

// A stroke font of height h (as wide) along (1, 0) with character spacing g and line spacing p.
inline _CZlFont font(double h, double g = 0.5, double p = 1.0, BYTE place = 2) {
    return texttest::strokeFont(h, h, g, p, place);
}

// A datum reference: first text and form, optional common datum, cell width cache.
inline _CMrDatum datum(const QString& text, BYTE form = 0, const QString& common = {}, BYTE commonForm = 0,
                       double width = 0.0) {
    _CMrDatum d;
    d.ckSetDatum(text, form, common, commonForm);
    d.m_dWidth = width;
    return d;
}

// A new row with symbol, value (and second value with dbl) and datum letters.
inline _CMbTolerD* row(BYTE symb, const QString& val, std::initializer_list<const char*> datums = {},
                       const QString& val2 = {}) {
    auto* r = new _CMbTolerD();
    r->m_bySymCode = symb;
    r->m_strVal = val;
    if (!val2.isEmpty()) {
        r->coSetDblVal(1);
        r->m_strVal2 = val2;
    }
    for (const char* d : datums)
        r->m_dtm.Add(datum(QString::fromLatin1(d)));
    return r;
}

// Copies row's fields into the frame's first row (and deletes row).
inline void setFirst(_CMbTolerD& first, _CMbTolerD* r) {
    r->_ckCopy(first);
    delete r;
}

// The bytes a writer makes.
template <class Rec>
QByteArray written(const Rec& rec, int revision) {
    plat::CMemFile f;
    rec.ckWrite(&f, revision);
    return tvtest::bytesOf(f);
}

// Reads bytes into rec; the reader's result.
template <class Rec>
int readBack(Rec& rec, const QByteArray& bytes, int revision) {
    tvtest::MemIn in(bytes);
    return rec.ckRead(&in.f, revision);
}

// A frame of three rows with datums and both comments at the end of a three-point leader.
inline CZlToler* threeRowFrame() {
    auto* f = new CZlToler();
    const tagDVT2D pts[] = {{-60, -30}, {-40, 0}, {-30, 0}};
    f->m_pts.ckSetData(3, pts);
    f->coSetOffLine(1, 0);
    f->m_dLink = 5;
    f->m_dTermSize = 3;
    f->m_byTermKind = 1;
    f->m_font = font(3.5);
    f->m_font.m_iFont = 2;
    f->m_fontCmt = font(2.5, 0.3, 1.0, 3);
    f->m_fontCmt.m_iFont = 2;
    f->m_dRowH = 7;
    f->m_dMargin = 2;
    static_cast<_CZlEntAttr&>(*f) = drawdbtest::attr(1);
    f->m_mcColor2.setIndex(2);
    f->m_mcFrame.setIndex(3);
    f->m_mcCmt.setIndex(4);
    f->m_byFramePen = f->m_byCmtPen = 1;
    f->m_bySymCode = 10;
    f->m_bySyCirc = 2;
    f->m_byForm = 1;
    f->m_strVal = QStringLiteral("0.05");
    f->m_dtm.Add(datum(QStringLiteral("A")));
    f->m_dtm.Add(datum(QStringLiteral("B"), 0, QStringLiteral("C")));
    f->_coAdd(row(7, QStringLiteral("0.1"), {"A"}));
    f->_coAdd(row(7, QStringLiteral("0.2"), {}, QStringLiteral("0.3")));
    f->m_strCmt1 = QStringLiteral("2X");
    f->m_strCmt2 = QStringLiteral("CZ");
    return f;
}

} // namespace toltest
