// Tolerance frame data: row operations, line-to-row mapping, deep copies, comparison, emptying,
// merging of two frames and the datum list.

#include "tests/db/toler_support.h"

#include <gtest/gtest.h>

using namespace toltest;

namespace {

// Starts from an empty list and drops the count the call returns, so callers compare just the
// collected names; unique is passed on as given.
QStringList listOf(const _CMbTolerD& rows, int unique) {
    QStringList list;
    QString work;
    rows.coGetDatumList(list, work, unique);
    return list;
}

} // namespace

// The first row lives in the frame object itself and further rows are chained behind it. A frame
// therefore cannot lose its last row: deleting it returns 0 and leaves its text in place.
TEST(TolerData, DeleteRow) {
    _CTvTolerD one;
    one.m_strVal = QStringLiteral("only");
    EXPECT_EQ(one.coDelRow(0), 0);
    EXPECT_EQ(one.coGetRowCn(), 1);
    EXPECT_EQ(one.m_strVal, QStringLiteral("only"));

    // Valid indexes are 0 to 2 here. Both 3, one past the end, and -1 must return 0 and leave all
    // three rows in order.
    struct Case {
        int del;
        int result;
        std::vector<QString> left;
    } cases[] = {
        {0, 1, {"b", "c"}}, {1, 1, {"a", "c"}}, {2, 1, {"a", "b"}}, {3, 0, {"a", "b", "c"}}, {-1, 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.del);
        _CTvTolerD d;
        setFirst(d, row(1, QStringLiteral("a"), {"A"}));
        d._coAdd(row(2, QStringLiteral("b"), {"B", "C"}, QStringLiteral("b2")));
        d._coAdd(row(3, QStringLiteral("c")));
        EXPECT_EQ(d.coDelRow(c.del), c.result);
        // This has to stop the test on a mismatch, because the loop below dereferences a row for
        // every expected text.
        ASSERT_EQ(d.coGetRowCn(), int(c.left.size()));
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(d.rowMbTolerD(int(i))->m_strVal, c.left[i]);
        // Deleting row 0 is the case that rewrites the fields of d itself. Row b differs from row
        // a in symbol code, second value and datum count, so anything not carried over shows up
        // here.
        if (c.del == 0) {
            // The former second row moved into the first with its texts, flags and datums.
            EXPECT_EQ(d.m_bySymCode, 2);
            EXPECT_EQ(d.coIsDblVal(), 1);
            EXPECT_EQ(d.m_strVal2, QStringLiteral("b2"));
            EXPECT_EQ(d.coGetDtmCn(), 2);
        }
    }
}

TEST(TolerData, LinesMapToRows) {
    _CMbTolerD d;
    d._coAdd(row(1, QStringLiteral("v"), {}, QStringLiteral("w")));
    // Lines outside 0 to 2 are not refused. Both 3 and 7, and also -1, map to the last row.
    struct Case {
        int line, rowIndex;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {7, 1}, {-1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(d.indexLn2Row(c.line), c.rowIndex) << c.line;
    EXPECT_EQ(d.coGetLnCn(), 3);
    _CMbTolerD single;
    EXPECT_EQ(single.indexLn2Row(5), 0);
    EXPECT_EQ(d.coGetVolCn(1), 2);
    // The argument is a row index, not a line: 2 is a valid line but no row, and the count is 0
    // instead of that of the last row.
    EXPECT_EQ(d.coGetVolCn(2), 0);
}

// Indexed datum access outside the row fails (null) instead of reaching other memory.
TEST(TolerData, DatumIndexOutsideTheRowIsRefused) {
#ifdef QT_NO_DEBUG
    _CMbTolerD r;
    // One datum makes 0 the sole valid index; 1 and -1 test the bounds on either side.
    r.m_dtm.Add(datum(QStringLiteral("A")));
    EXPECT_NE(r.theDtmAt(0), nullptr);
    EXPECT_EQ(r.theDtmAt(1), nullptr);
    EXPECT_EQ(r.theDtmAt(-1), nullptr);
#else
    GTEST_SKIP() << "debug builds assert on the bad index";
#endif
}

// Copies are deep: changing the copy's rows, datums or common datums leaves the source.
TEST(TolerData, CopiesAreDeep) {
    _CTvTolerD src;
    setFirst(src, row(1, QStringLiteral("a")));
    src.m_dtm.Add(datum(QStringLiteral("A"), 0, QStringLiteral("B")));
    src._coAdd(row(2, QStringLiteral("b"), {"C"}));
    _CTvTolerD copy(src);
    // The three edits reach different levels of ownership: a common datum held by a datum, a
    // chained row, and a datum inside that row. Sharing at any one of them would change src.
    copy.m_dtm.ElementAt(0).thisDatumCom()->m_str = QStringLiteral("X");
    copy.rowMbTolerD(1)->m_strVal = QStringLiteral("changed");
    copy.rowMbTolerD(1)->m_dtm.ElementAt(0).m_str = QStringLiteral("Y");
    EXPECT_EQ(src.m_dtm.GetAt(0).thisDatumCom()->m_str, QStringLiteral("B"));
    EXPECT_EQ(src.rowMbTolerD(1)->m_strVal, QStringLiteral("b"));
    EXPECT_EQ(src.rowMbTolerD(1)->m_dtm.GetAt(0).m_str, QStringLiteral("C"));
    // Copying a shorter chain over a longer one leaves exactly as many rows.
    _CTvTolerD shorter;
    // The argument is the destination: the one-row frame is written over the two-row copy, whose
    // second row must go.
    shorter.ckCopy(copy);
    EXPECT_EQ(copy.coGetRowCn(), 1);
    // Assignment replaces a common datum by none.
    _CMrDatum a = datum(QStringLiteral("A"), 0, QStringLiteral("B"));
    a = datum(QStringLiteral("C"));
    EXPECT_EQ(a.thisDatumCom(), nullptr);
}

// Row height, colours, fonts and widths do not take part in the comparison; texts, codes,
// flags, datums and comments do.
TEST(TolerData, Comparison) {
    // The first row has a datum but no second value, the second row the reverse, so the changes
    // below can test a second value both with and without its flag.
    _CTvTolerD base;
    setFirst(base, row(5, QStringLiteral("0.1"), {"A"}));
    base.m_strCmt1 = QStringLiteral("c");
    base._coAdd(row(6, QStringLiteral("0.2"), {}, QStringLiteral("0.3")));
    // same is the expected result, 1 for equal. Values are compared as text, so 0.1 and 0.10
    // differ.
    struct Case {
        const char* name;
        void (*change)(_CTvTolerD&);
        int same;
    } cases[] = {
        {"row height", [](_CTvTolerD& d) { d.m_dRowH = 99; }, 1},
        {"frame colour", [](_CTvTolerD& d) { d.m_mcFrame.setIndex(7); }, 1},
        {"font", [](_CTvTolerD& d) { d.m_font.m_dHeight = 9; }, 1},
        {"comment font", [](_CTvTolerD& d) { d.m_fontCmt.m_iFont = 3; }, 1},
        {"width cache", [](_CTvTolerD& d) { d.m_dValWidth = -5; }, 1},
        {"second value without flag", [](_CTvTolerD& d) { d.m_strVal2 = QStringLiteral("z"); }, 1},
        {"value", [](_CTvTolerD& d) { d.m_strVal = QStringLiteral("0.10"); }, 0},
        {"symbol", [](_CTvTolerD& d) { d.m_bySymCode = 6; }, 0},
        {"all around", [](_CTvTolerD& d) { d.coSetOutAll(1); }, 0},
        {"prefix", [](_CTvTolerD& d) { d.m_bySyCirc = 2; }, 0},
        {"form", [](_CTvTolerD& d) { d.m_byForm = 1; }, 0},
        {"second value", [](_CTvTolerD& d) { d.rowMbTolerD(1)->m_strVal2 = QStringLiteral("0.4"); }, 0},
        {"datum", [](_CTvTolerD& d) { d.m_dtm.ElementAt(0).m_str = QStringLiteral("B"); }, 0},
        {"common datum", [](_CTvTolerD& d) { d.m_dtm.ElementAt(0).ckSetDatum(QStringLiteral("A"), 0, QStringLiteral("B"), 0); }, 0},
        {"datum count", [](_CTvTolerD& d) { d.m_dtm.Add(datum(QStringLiteral("A"))); }, 0},
        {"comment", [](_CTvTolerD& d) { d.m_strCmt2 = QStringLiteral("c"); }, 0},
        {"row count", [](_CTvTolerD& d) { d._coAdd(row(1, QStringLiteral("x"))); }, 0},
        {"fewer rows", [](_CTvTolerD& d) { d.coDelRow(1); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the changes from adding up.
        _CTvTolerD d(base);
        c.change(d);
        EXPECT_EQ(d._ckIsSameD(base), c.same) << c.name;
        // The comparison must be symmetric; an extra row or datum has to be noticed whichever
        // frame is asked.
        EXPECT_EQ(base._ckIsSameD(d), c.same) << c.name;
    }
}

TEST(TolerData, EmptyingKeepsOneRow) {
    // With keep set, the symbol code, prefix and all-around flag survive. Texts, datums, the
    // second-value flag, the form and the added row go either way.
    for (int keep : {0, 1}) {
        _CTvTolerD d;
        setFirst(d, row(5, QStringLiteral("0.1"), {"A"}, QStringLiteral("0.2")));
        d.m_bySyCirc = 2;
        d.m_byForm = 3;
        d.coSetOutAll(1);
        d.m_strCmt1 = d.m_strCmt2 = QStringLiteral("c");
        d._coAdd(row(1, QStringLiteral("x")));
        d._coEmptyD(keep);
        EXPECT_EQ(d.coGetRowCn(), 1);
        EXPECT_TRUE(d.m_strVal.isEmpty() && d.m_strVal2.isEmpty() && d.m_strCmt1.isEmpty() && d.m_strCmt2.isEmpty());
        EXPECT_EQ(d.coGetDtmCn(), 0);
        EXPECT_EQ(d.coIsDblVal(), 0);
        EXPECT_EQ(d.m_byForm, 0);
        EXPECT_EQ(d.m_bySymCode, keep ? 5 : 0);
        EXPECT_EQ(d.m_bySyCirc, keep ? 2 : 0);
        EXPECT_EQ(d.coIsOutAll(), keep);
    }
}

TEST(TolerData, MergingTwoFrames) {
    _CTvTolerD a, b;
    setFirst(a, row(1, QStringLiteral("a1")));
    a._coAdd(row(1, QStringLiteral("a2")));
    setFirst(b, row(2, QStringLiteral("b1")));
    a.m_strCmt1 = QStringLiteral("x");
    b.m_strCmt1 = QStringLiteral("y");
    b.m_strCmt2 = QStringLiteral("below");
    a.m_dRowH = 7;
    b.m_dRowH = 9;
    {
        _CTvTolerD m(a);
        // Mode 0 puts the other frame's rows behind, giving a1, a2, b1, and joins the comments in
        // the same order with a line break. The row height stays that of the receiving frame.
        m._coMerge(b, 0);
        EXPECT_EQ(m.m_strCmt1, QStringLiteral("x\ny"));
        EXPECT_EQ(m.m_strCmt2, QStringLiteral("below"));
        EXPECT_EQ(m.m_dRowH, 7.0);
        ASSERT_EQ(m.coGetRowCn(), 3);
        EXPECT_EQ(m.rowMbTolerD(2)->m_strVal, QStringLiteral("b1"));
    }
    {
        _CTvTolerD m(a);
        // Mode 1 puts the other frame in front, so b1 must land in the object's own row while a1
        // moves on to index 1.
        m._coMerge(b, 1);
        EXPECT_EQ(m.m_strCmt1, QStringLiteral("y\nx"));
        ASSERT_EQ(m.coGetRowCn(), 3);
        EXPECT_EQ(m.m_strVal, QStringLiteral("b1"));
        EXPECT_EQ(m.rowMbTolerD(1)->m_strVal, QStringLiteral("a1"));
        EXPECT_EQ(m.rowMbTolerD(2)->m_strVal, QStringLiteral("a2"));
        // The other frame's rows were copied, not taken.
        EXPECT_EQ(b.coGetRowCn(), 1);
    }
    {
        // Merging a frame with itself doubles its rows.
        _CTvTolerD m(a);
        // Source and target are one chain here, so the merge must not go on to copy the rows it is
        // adding: 2 + 2 gives 4.
        m._coMerge(m, 0);
        EXPECT_EQ(m.coGetRowCn(), 4);
    }
    // A merged comment longer than 254 characters is cut to 254.
    for (int len : {126, 127, 200}) {
        // Two comments and the line break make 2 * len + 1 characters: 253 for 126 stays whole,
        // 255 for 127 loses one, 401 for 200 is cut to 254. The cut is at the end, so the text
        // still starts with p.
        _CTvTolerD p(a), q(b);
        p.m_strCmt1 = QString(len, u'p');
        q.m_strCmt1 = QString(len, u'q');
        p._coMerge(q, 0);
        EXPECT_EQ(p.m_strCmt1.size(), std::min(2 * len + 1, 254)) << len;
        EXPECT_TRUE(p.m_strCmt1.startsWith(u'p'));
    }
}

TEST(TolerData, DatumListRowByRow) {
    _CMbTolerD d;
    d.m_dtm.Add(datum(QStringLiteral("A"), 0, QStringLiteral("B")));
    d.m_dtm.Add(datum(QString()));
    d._coAdd(row(1, QStringLiteral("v"), {"C", "A"}));
    // Each datum is followed by its common datum, then the next row comes; the datum with an empty
    // name adds nothing.
    EXPECT_EQ(listOf(d, 0), (QStringList{"A", "B", "C", "A"}));
    EXPECT_EQ(listOf(d, 1), (QStringList{"A", "B", "C"}));
    // Appends to what is there; the list's count.
    QStringList list{QStringLiteral("C")};
    QString work;
    // Names already in the list count as seen: C and the second A are skipped, A and B are added.
    // The result 3 is the total size, not the 2 added.
    EXPECT_EQ(d.coGetDatumList(list, work, 1), 3);
    EXPECT_EQ(list, (QStringList{"C", "A", "B"}));
}
