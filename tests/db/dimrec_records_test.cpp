// Records of the dimension entities: the layout of every class at every revision (geometry
// parts, attribute record, value texts and scale text) with a round trip, the fills of older
// revisions, the revision-4 form, hand-laid records of a linear dimension, and damaged records.

#include "tests/db/dimrec_support.h"

#include "db/core/str_field.h"
#include "db/text/dim_geo.h"
#include "outside/calc/tvan_calc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using namespace dimrectest;
using tvtest::Bytes;

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// The bytes of the geometry image each revision stores (the layout tables of the file format).
Ranges storedRanges(int type, int rev) {
    switch (type) {
    case 12:
        if (rev >= 11) return {{0, 320}};
        return {{0, rev == 4 ? 208 : 224}, {240, 320}};
    case 13: case 19:
        if (rev == 4) return {{0, 176}, {192, 256}};
        return {{0, 256}};
    case 14: return {{0, rev >= 16 ? 200 : 192}};
    case 15:
        if (rev >= 11) return {{0, 136}};
        return {{0, rev == 4 ? 64 : 80}, {96, 112}};
    case 16: return {{0, 96}};
    case 17:
        if (rev >= 12) return {{0, 152}};
        if (rev == 11) return {{0, 96}, {112, 148}};
        return {{0, rev == 4 ? 64 : 80}, {112, 128}};
    case 18:
        if (rev >= 11) return {{0, 136}};
        return {{0, rev == 4 ? 80 : 96}, {112, 120}};
    case 20: return {{0, 192}};
    default: return {{0, 104}};
    }
}

int fillerBytes(int type, int rev) {
    return type == 17 && rev == 11 ? 4 : 0;
}

// Bytes of geometry in a record.
int storedBytes(int type, int rev) {
    int n = fillerBytes(type, rev);
    for (auto [from, to] : storedRanges(type, rev)) n += to - from;
    return n;
}

// Length of the scale-text field of a sample.
int scaleField(int type, int kind, int rev) {
    if (type == 71) return 255;
    if ((type == 13 || type == 19) && (kind != 15 || rev < 13)) return 0;
    return rev >= 16 ? 255 : rev >= 12 ? 12 : 0;
}

QByteArray headerOf(CZlDim& d, int rev) {
    plat::CMemFile f;
    d.CZlEnt::ckWriteZil(&f, rev);
    return tvtest::bytesOf(f);
}

QByteArray textsOf(CZlDim& d, int rev) {
    plat::CMemFile f;
    d.m_strAttr.ckWriteZil(&f, rev, 1);
    if (auto* z = dynamic_cast<CZlDimz*>(&d)) muWriteStr(&f, z->m_yText, rev, 1);
    return tvtest::bytesOf(f);
}

const int kRevisions[] = {4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

} // namespace

// Every class at every revision: the geometry parts stand where the layout puts them (filler
// zero), followed by the attribute record, the texts and the scale-text field; read back, the
// stored parts, attributes and texts are the same, and writing again gives the same bytes.
TEST(DimRecords, LayoutAndRoundTripOfEveryClassAtEveryRevision) {
    for (double scale : {1e-3, 1.0, 1e7}) {
        int salt = 0;
        for (const DimClass& c : dimClasses()) {
            ++salt;
            DimPtr d = sampleDim(c, scale, salt);
            ASSERT_TRUE(d) << c.type;
            const std::vector<BYTE> img = geomImage(*d);
            for (int rev : kRevisions) {
                SCOPED_TRACE("type " + std::to_string(c.type) + " kind " + std::to_string(c.kind) + " revision " +
                             std::to_string(rev) + " scale " + std::to_string(scale));
                const QByteArray rec = recordOf(*d, rev);
                const QByteArray head = headerOf(*d, rev);
                const QByteArray texts = textsOf(*d, rev);
                const int attr = rev >= 11 ? 16 : 10;
                const int sc = scaleField(c.type, c.kind, rev);
                // Geometry.
                QByteArray geom;
                for (auto [from, to] : storedRanges(c.type, rev))
                    geom += QByteArray(reinterpret_cast<const char*>(img.data()) + from, to - from);
                geom += QByteArray(fillerBytes(c.type, rev), '\0');
                ASSERT_EQ(rec.size(), head.size() + geom.size() + attr + texts.size() + sc);
                EXPECT_EQ(rec.left(head.size()), head);
                EXPECT_EQ(rec.mid(head.size(), geom.size()), geom);
                // Attribute record, texts, scale text.
                const std::vector<BYTE> ab = attrBytes(d->m_dimAttr);
                EXPECT_EQ(rec.mid(head.size() + geom.size(), attr),
                          QByteArray(reinterpret_cast<const char*>(ab.data()), attr));
                EXPECT_EQ(rec.mid(head.size() + geom.size() + attr, texts.size()), texts);
                if (sc) {
                    QByteArray field("1/2");
                    field.resize(sc, '\0');
                    EXPECT_EQ(rec.right(sc), field);
                }
                // Round trip.
                DimPtr back = readRecord(c.type, rec, rev);
                ASSERT_TRUE(back);
                const std::vector<BYTE> got = geomImage(*back);
                for (auto [from, to] : storedRanges(c.type, rev))
                    for (int i = from; i < to; ++i) ASSERT_EQ(got[size_t(i)], img[size_t(i)]) << "byte " << i;
                const std::vector<BYTE> gb = attrBytes(back->m_dimAttr);
                for (int i = 0; i < attr; ++i) EXPECT_EQ(gb[size_t(i)], ab[size_t(i)]) << "attribute byte " << i;
                for (int i = attr; i < 16; ++i) EXPECT_EQ(gb[size_t(i)], 0) << "attribute byte " << i;
                EXPECT_EQ(back->m_strAttr.m_str, d->m_strAttr.m_str);
                EXPECT_EQ(back->m_strAttr.m_font.m_dHeight, d->m_strAttr.m_font.m_dHeight);
                EXPECT_EQ(back->m_strAttr.m_font.m_vtDir.y, d->m_strAttr.m_font.m_vtDir.y);
                if (rev >= 17) EXPECT_EQ(back->m_strAttr.m_font, d->m_strAttr.m_font);
                EXPECT_STREQ(back->m_szScale, sc ? "1/2" : "1/1");
                if (auto* z = dynamic_cast<CZlDimz*>(back.get()))
                    EXPECT_EQ(z->m_yText, static_cast<CZlDimz*>(d.get())->m_yText);
                EXPECT_EQ(back->m_wLayer, d->m_wLayer);
                EXPECT_EQ(back->ckType(), c.type);
                // What reads back writes the same record.
                EXPECT_EQ(recordOf(*back, rev), rec);
            }
        }
    }
}

// A linear dimension written for revision 10 has 304 bytes of geometry (no D2); read back, D2
// is the unit direction from P6 to P8 whatever it was.
TEST(DimRecords, LinearAtRevision10RebuildsD2) {
    for (double s : {1e-3, 1.0, 1e7}) {
        DimPtr d = sampleDim({12, 0, 320}, s);
        auto* l = static_cast<CZlDiml*>(d.get());
        l->m_diml.pts[6] = {s, 2 * s};
        l->m_diml.pts[8] = {4 * s, -2 * s};
        l->m_diml.extDir = {0.0, 1.0};
        const QByteArray r10 = recordOf(*d, 10), r11 = recordOf(*d, 11);
        // 16 bytes of geometry and 6 of the attribute record more at 11 (same header and font).
        EXPECT_EQ(r11.size() - r10.size(), 16 + 6);
        DimPtr back = readRecord(12, r10, 10);
        ASSERT_TRUE(back);
        const tagDVT2D d2 = static_cast<CZlDiml*>(back.get())->m_diml.extDir;
        EXPECT_NEAR(d2.x, 0.6, 1e-12);
        EXPECT_NEAR(d2.y, -0.8, 1e-12);
        // Coincident extension points leave no direction.
        l->m_diml.pts[8] = l->m_diml.pts[6];
        back = readRecord(12, recordOf(*d, 10), 10);
        ASSERT_TRUE(back);
        EXPECT_EQ(static_cast<CZlDiml*>(back.get())->m_diml.extDir.x, 0.0);
    }
}

// Revision 4 has its own, shorter form without the direction D1; a target of revision 4 gets
// that form (not the one of revisions 5 to 10), and the revision-4 reader reads everything
// back with D1 set from the dimension-line form: (-1, 0) for forms 3 and 5, else (1, 0).
TEST(DimRecords, Revision4FormRoundTrip) {
    struct Case {
        DimClass c;
        int d1Offset;
    };
    const Case cases[] = {{{12, 0, 320}, 208}, {{13, 8, 256}, 176}, {{19, 15, 256}, 176},
                          {{15, 10, 136}, 64}, {{17, 13, 152}, 64}, {{18, 14, 136}, 80}};
    for (const Case& k : cases) {
        for (int form : {0, 2, 3, 4, 5}) {
            SCOPED_TRACE("type " + std::to_string(k.c.type) + " form " + std::to_string(form));
            DimPtr d = sampleDim(k.c, 1.0, 1);
            d->m_dimAttr.m_byLeaderMode = BYTE(form);
            const QByteArray r4 = recordOf(*d, 4), r5 = recordOf(*d, 5);
            // Angle dimensions above form 3 are written as form 1 up to revision 15.
            const bool angle = k.c.type == 13 || k.c.type == 19;
            EXPECT_EQ(r5.size() - r4.size(), 16);
            // The revision-5 form read as revision 4 takes the wrong bytes: the forms differ.
            EXPECT_NE(r4, r5);
            DimPtr back = readRecord(k.c.type, r4, 4);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->m_strAttr.m_str, d->m_strAttr.m_str);
            std::vector<BYTE> want = geomImage(*d), got = geomImage(*back);
            const int stored = angle && form > 3 ? 1 : form;
            const double dx = (stored == 3 || stored == 5) ? -1.0 : 1.0;
            double gx, gy;
            std::memcpy(&gx, got.data() + k.d1Offset, 8);
            std::memcpy(&gy, got.data() + k.d1Offset + 8, 8);
            EXPECT_EQ(gx, dx);
            EXPECT_EQ(gy, 0.0);
            for (auto [from, to] : storedRanges(k.c.type, 4))
                for (int i = from; i < to; ++i) ASSERT_EQ(got[size_t(i)], want[size_t(i)]) << i;
            EXPECT_EQ(back->m_dimAttr.m_byLeaderMode, stored);
            EXPECT_EQ(recordOf(*back, 4), r4);
        }
    }
}

// Diameter at revision 11: 136 bytes of geometry with 4 zero filler bytes in place of P5,
// which reads back as the reflection of P1 through P0; from 12 the record is whole.
TEST(DimRecords, DiameterAtRevision11) {
    DimPtr d = sampleDim({17, 13, 152}, 1.0);
    auto* dd = static_cast<CZlDimd*>(d.get());
    dd->m_dimd.pts[0] = {10, 20};
    dd->m_dimd.pts[1] = {13, 24};
    dd->m_dimd.auxPt[1] = {-99, -99};
    const QByteArray r11 = recordOf(*d, 11), r12 = recordOf(*d, 12);
    // 16 bytes of geometry and the 12-byte scale text more at 12.
    EXPECT_EQ(r12.size() - r11.size(), 152 - 136 + 12);
    const int head = int(headerOf(*d, 11).size());
    EXPECT_EQ(r11.mid(head + 132, 4), QByteArray(4, '\0'));
    DimPtr back = readRecord(17, r11, 11);
    ASSERT_TRUE(back);
    const _CZlDimd& g = static_cast<CZlDimd*>(back.get())->m_dimd;
    EXPECT_EQ(g.auxPt[1].x, 7.0);
    EXPECT_EQ(g.auxPt[1].y, 16.0);
    EXPECT_EQ(g.auxArcDir, dd->m_dimd.auxArcDir);
    back = readRecord(17, r12, 12);
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<CZlDimd*>(back.get())->m_dimd.auxPt[1].x, -99.0);
}

// The 32-bit words of the radius and diameter records are followed by 4 zero bytes whatever
// memory holds.
TEST(DimRecords, PaddingIsZero) {
    for (auto [c, at] : {std::pair<DimClass, int>{{15, 10, 136}, 132}, {{17, 13, 152}, 148}}) {
        DimPtr d = sampleDim(c);
        const QByteArray r = recordOf(*d, 20);
        const int head = int(headerOf(*d, 20).size());
        EXPECT_EQ(r.mid(head + at, 4), QByteArray(4, '\0')) << c.type;
    }
}

// Kinds 22 and 23 do not exist before revision 13: written for 11 and 12 as 16 and 19, they
// read back as the second forms when the text lies along the leader direction from the
// centre, and stay first forms otherwise; from 13 they are stored as they are.
TEST(DimRecords, SecondHoleKindsAtRevisions11And12) {
    struct Case {
        DimClass c;
        int first;
    };
    for (const Case& k : {Case{{17, 22, 152}, 16}, Case{{15, 23, 136}, 19}}) {
        for (int rev : {11, 12, 13, 20}) {
            for (bool along : {true, false}) {
                SCOPED_TRACE("kind " + std::to_string(k.c.kind) + " revision " + std::to_string(rev));
                DimPtr d = sampleDim(k.c);
                tagDVT2D* p = d->_ckDimbdrPts();
                tagDVT2D* dir = d->_ckDimbdrLeaderDir();
                ASSERT_TRUE(p && dir);
                p[0] = {5, 5};
                p[2] = {8, 9};
                *dir = along ? tagDVT2D{0.6, 0.8} : tagDVT2D{0.8, 0.6};
                const QByteArray r = recordOf(*d, rev);
                const int head = int(headerOf(*d, rev).size());
                const int stored = BYTE(r[head + storedBytes(k.c.type, rev) + 1]);
                EXPECT_EQ(stored, rev <= 12 ? k.first : k.c.kind);
                DimPtr back = readRecord(k.c.type, r, rev);
                ASSERT_TRUE(back);
                EXPECT_EQ(back->m_dimAttr.m_byKind, rev <= 12 && !along ? k.first : k.c.kind);
                EXPECT_EQ(d->m_dimAttr.m_byKind, k.c.kind);
            }
        }
    }
}

// The scale text: none before revision 12, a 12-byte field up to 15, 255 bytes from 16; raw
// bytes (never converted), a text without terminator cut at its field; an angle dimension of
// kind 8 has none at any revision, the arc length from 13.
TEST(DimRecords, ScaleTextFields) {
    DimPtr d = sampleDim({12, 0, 320});
    const QByteArray r11 = recordOf(*d, 11), r12 = recordOf(*d, 12), r15 = recordOf(*d, 15),
                     r16 = recordOf(*d, 16);
    EXPECT_EQ(r12.size() - r11.size(), 12);
    EXPECT_EQ(r16.size() - r15.size(), 255 - 12);
    // Raw 8-bit bytes, the same in revision 20.
    const char raw[] = "\x82\xa0/1";
    std::strcpy(d->m_szScale, raw);
    const QByteArray r20 = recordOf(*d, 20);
    EXPECT_EQ(r20.right(255).left(5), QByteArray(raw, 5));
    DimPtr back = readRecord(12, r20, 20);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->m_szScale, raw);
    // A long text is cut at the 12-byte field.
    std::strcpy(d->m_szScale, "1234567890123456");
    back = readRecord(12, recordOf(*d, 13), 13);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->m_szScale, "123456789012");
    // A full field without terminator keeps 254 bytes.
    QByteArray full = recordOf(*d, 20);
    full.replace(full.size() - 255, 255, QByteArray(255, '7'));
    back = readRecord(12, full, 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->m_szScale), std::string(254, '7'));
    // Angle kinds.
    for (int rev : kRevisions) {
        DimPtr a8 = sampleDim({13, 8, 256});
        DimPtr a15 = sampleDim({19, 15, 256});
        const int diff = int(recordOf(*a15, rev).size() - recordOf(*a8, rev).size());
        EXPECT_EQ(diff, rev >= 16 ? 255 : rev >= 13 ? 12 : 0) << rev;
    }
}

// The value text is written with special switch 1; revision 20 reads it with 1, older ones
// with 0. The coordinate dimension's second text uses 1 both ways.
TEST(DimRecords, ValueTextSpecialSwitch) {
    const QString text = QStringLiteral("R5\r\n寸法\uE0821\uE085");
    for (int rev : {12, 19, 20}) {
        DimPtr d = sampleDim({71, 25, 104});
        d->m_strAttr.m_str = text;
        static_cast<CZlDimz*>(d.get())->m_yText = text;
        const QByteArray r = recordOf(*d, rev);
        plat::CMemFile w;
        muWriteStr(&w, text, rev, 1);
        const QByteArray field = tvtest::bytesOf(w);
        EXPECT_TRUE(r.contains(field + field)) << rev;
        QString want1, want2;
        tvtest::MemIn in(field);
        ASSERT_TRUE(muReadStr(&in.f, want1, rev, rev >= 20 ? 1 : 0));
        tvtest::MemIn in2(field);
        ASSERT_TRUE(muReadStr(&in2.f, want2, rev, 1));
        DimPtr back = readRecord(71, r, rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_strAttr.m_str, want1) << rev;
        EXPECT_EQ(static_cast<CZlDimz*>(back.get())->m_yText, want2) << rev;
    }
}

// The fills of older revisions: radius, diameter and chamfer up to 10 lose switch bit 1 and
// get their sizes 1.0, their auxiliary point from P1 (chamfer: P5 from P2) and the direction
// switch 1; the radius family below 10 shows the unit; ordinates up to 15 take their second
// terminal from the value; a run dimension of kind 3 joined to the previous one is kind 4;
// an angle dimension above form 3 is written as form 1 up to 15.
TEST(DimRecords, FillsOfOlderRevisions) {
    for (int rev : {8, 9, 10, 11}) {
        SCOPED_TRACE(rev);
        DimPtr r = sampleDim({15, 10, 136});
        r->m_dimAttr.m_byFlags = 0x02;
        DimPtr back = readRecord(15, recordOf(*r, rev), rev);
        ASSERT_TRUE(back);
        const _CZlDimr& gr = static_cast<CZlDimr*>(back.get())->m_dimr;
        const _CZlDimr& wr = static_cast<CZlDimr*>(r.get())->m_dimr;
        EXPECT_EQ(back->m_dimAttr.kmDimA_sw1(), rev <= 10 ? 0 : 1);
        EXPECT_EQ(back->m_dimAttr.kmDimA_IsUnitDisp() != 0, rev < 10);
        EXPECT_EQ(gr.dimDistance, rev <= 10 ? 1.0 : wr.dimDistance);
        EXPECT_EQ(gr.overshoot, rev <= 10 ? 1.0 : wr.overshoot);
        EXPECT_EQ(gr.auxPt.x, rev <= 10 ? wr.pts[1].x : wr.auxPt.x);
        EXPECT_EQ(gr.auxArcDir, 1);

        DimPtr dd = sampleDim({17, 13, 152});
        dd->m_dimAttr.m_byFlags = 0x02;
        static_cast<CZlDimd*>(dd.get())->m_dimd.auxArcDir = 0;
        back = readRecord(17, recordOf(*dd, rev), rev);
        ASSERT_TRUE(back);
        const _CZlDimd& gd = static_cast<CZlDimd*>(back.get())->m_dimd;
        const _CZlDimd& wd = static_cast<CZlDimd*>(dd.get())->m_dimd;
        EXPECT_EQ(back->m_dimAttr.kmDimA_sw1(), rev <= 10 ? 0 : 1);
        EXPECT_EQ(gd.dimDistance, rev <= 10 ? 1.0 : wd.dimDistance);
        EXPECT_EQ(gd.auxPt[0].x, rev <= 10 ? wd.pts[1].x : wd.auxPt[0].x);
        EXPECT_EQ(gd.auxArcDir, rev <= 10 ? 1 : 0);

        DimPtr c = sampleDim({18, 14, 136});
        c->m_dimAttr.m_byFlags = 0x02;
        back = readRecord(18, recordOf(*c, rev), rev);
        ASSERT_TRUE(back);
        const _CZlDimc& gc = static_cast<CZlDimc*>(back.get())->m_dimc;
        const _CZlDimc& wc = static_cast<CZlDimc*>(c.get())->m_dimc;
        EXPECT_EQ(back->m_dimAttr.kmDimA_sw1(), rev <= 10 ? 0 : 1);
        EXPECT_EQ(gc.overshoot, rev <= 10 ? 1.0 : wc.overshoot);
        EXPECT_EQ(gc.extBase.y, rev <= 10 ? wc.pts[2].y : wc.extBase.y);

        DimPtr b = sampleDim({16, 12, 96});
        b->m_dimAttr.m_byFlags = 0;
        back = readRecord(16, recordOf(*b, rev), rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_dimAttr.kmDimA_IsUnitDisp() != 0, rev < 10);
    }
    // Ordinates: the origin (value 0) gets 3, any other 1, up to revision 15.
    for (int rev : {12, 15, 16}) {
        for (bool origin : {true, false}) {
            DimPtr o = sampleDim({14, 7, 200});
            auto& g = static_cast<CZlDimo*>(o.get())->m_dimo;
            if (origin) g.pts[3] = g.pts[2];
            o->m_dimAttr.m_byTermEnd = 7;
            DimPtr back = readRecord(14, recordOf(*o, rev), rev);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->m_dimAttr.m_byTermEnd, rev <= 15 ? (origin ? 3 : 1) : 7) << rev;
            EXPECT_EQ(static_cast<CZlDimo*>(back.get())->m_dimo.termLength, rev >= 16 ? g.termLength : 0.0);
        }
    }
    // Run dimensions.
    DimPtr l = sampleDim({12, 3, 320});
    l->m_dimAttr.m_byChain = 1;
    DimPtr back = readRecord(12, recordOf(*l, 20), 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_dimAttr.m_byKind, 4);
    // Angle forms.
    for (int rev : {15, 16}) {
        DimPtr a = sampleDim({13, 9, 256});
        a->m_dimAttr.m_byLeaderMode = 5;
        back = readRecord(13, recordOf(*a, rev), rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_dimAttr.m_byLeaderMode, rev <= 15 ? 1 : 5);
        EXPECT_EQ(a->m_dimAttr.m_byLeaderMode, 5);
    }
}

// Revision 11 writes a negative span of a linear dimension as its absolute value with the
// span-reversed bit; the dimension itself keeps both.
TEST(DimRecords, LinearNegativeSpanAtRevision11) {
    DimPtr d = sampleDim({12, 2, 320});
    auto* l = static_cast<CZlDiml*>(d.get());
    l->m_diml.span = -7.5;
    for (int rev : {11, 12}) {
        DimPtr back = readRecord(12, recordOf(*d, rev), rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(static_cast<CZlDiml*>(back.get())->m_diml.span, rev == 11 ? 7.5 : -7.5);
        EXPECT_EQ(back->m_dimAttr.kmDimAEx_IsSpanReverse(), rev == 11 ? 1 : 0);
    }
    EXPECT_EQ(l->m_diml.span, -7.5);
    EXPECT_EQ(d->m_dimAttr.kmDimAEx_IsSpanReverse(), 0);
}

// Hand-laid records of a linear dimension at revisions 10 and 20, byte by byte as the layout
// states them.
TEST(DimRecords, HandLaidLinearRecords) {
    for (int rev : {10, 20}) {
        SCOPED_TRACE(rev);
        Bytes b;
        b.u8(0);
        if (rev == 20) {
            _CZlEntAttr a;
            a.m_wLayer = 4;
            a.m_mcColor1.setIndex(1);
            a.m_mcColor2.setIndex(1);
            a.m_byPen1 = a.m_byPen2 = 1;
            b.raw(tvtest::attr26(a));
        } else {
            // flags, id, colour 1, colour 2, centre-line colour, line type, pens, group, layer
            b.u16(0).u32(0).u8(1).u8(1).u8(0).u8(0).u8(1).u8(1).u16(0).u16(4);
        }
        b.u8(0x3C);
        for (int i = 0; i < 13; ++i) b.pt(i, 10 + i);
        b.pt(0, 1); // D1
        if (rev == 20) b.pt(1, 0); // D2
        for (int i = 0; i < 10; ++i) b.f64(0.5 * (i + 1));
        // attribute record: switches, kind 2, decimals, layer, form 4, terminals, join 2, group
        b.u8(0x41).u8(2).u8(1).u8(1).u8(4).u8(1).u8(1).u8(3).u8(2).u8(0);
        if (rev == 20) b.u8(0).u8(0).u32(CZlDimAttr::FX_SPANREV);
        // font record: direction, height, width, pitch, gap, slant, spacings, index, place, flags
        b.f64(1).f64(0).f64(3.5).f64(3).f64(0.5).f64(1).f64(1.5707963267948966).f64(0).f64(0);
        b.u8(0).u8(2).u8(0).u8(0);
        if (rev == 20) b.f64(1.0).u32(0);
        if (rev == 20)
            b.u32(3).u16('1').u16('2').u16('5');
        else
            b.u16(3).u8('1').u8('2').u8('5');
        if (rev == 20) {
            QByteArray s("1/5");
            s.resize(255, '\0');
            b.raw(s);
        }
        DimPtr d = readRecord(12, b.bytes(), rev);
        ASSERT_TRUE(d);
        auto* l = static_cast<CZlDiml*>(d.get());
        EXPECT_EQ(l->m_diml.pts[12].x, 12.0);
        EXPECT_EQ(l->m_diml.pts[12].y, 22.0);
        EXPECT_EQ(l->m_diml.leaderDir.y, 1.0);
        // D2 is the unit direction from P6 (6, 16) to P8 (8, 18) at revision 10.
        EXPECT_NEAR(l->m_diml.extDir.x, rev == 20 ? 1.0 : std::sqrt(0.5), 1e-15);
        EXPECT_EQ(l->m_diml.dimDistance, 0.5);
        EXPECT_EQ(l->m_diml.shaftLength2, 5.0);
        EXPECT_EQ(d->m_dimAttr.m_byKind, 2);
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 4);
        EXPECT_EQ(d->m_dimAttr.m_byChain, 2);
        EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
        EXPECT_EQ(d->m_dimAttr.kmDimAEx_IsSpanReverse(), rev == 20 ? 1 : 0);
        EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("125"));
        EXPECT_EQ(d->m_strAttr.m_font.m_dHeight, 3.5);
        EXPECT_EQ(d->m_wLayer, 4);
        EXPECT_STREQ(d->m_szScale, rev == 20 ? "1/5" : "1/1");
        // Written again, the same bytes.
        EXPECT_EQ(recordOf(*d, rev), b.bytes());
    }
}

// Every shorter prefix of every record fails and leaves the entity as it was; the whole
// record reads.
TEST(DimRecords, EveryPrefixFailsCleanly) {
    for (const DimClass& c : dimClasses()) {
        DimPtr d = sampleDim(c, 1.0, 3);
        for (int rev : {4, 10, 11, 12, 16, 19, 20}) {
            const QByteArray rec = recordOf(*d, rev);
            DimPtr target = sampleDim(c, 2.0, 4);
            for (int n = 0; n < rec.size(); ++n) {
                QByteArray part = rec.left(n);
                tvtest::MemIn in(part);
                ASSERT_EQ(target->ckReadZil(&in.f, rev), 0) << c.type << " rev " << rev << " prefix " << n;
                // The header may be taken; the dimension's own parts are not.
                const std::vector<BYTE> g1 = geomImage(*target);
                DimPtr fresh = sampleDim(c, 2.0, 4);
                ASSERT_EQ(g1, geomImage(*fresh)) << c.type << " rev " << rev << " prefix " << n;
                ASSERT_EQ(target->m_strAttr.m_str, fresh->m_strAttr.m_str);
                ASSERT_EQ(attrBytes(target->m_dimAttr), attrBytes(fresh->m_dimAttr));
            }
            EXPECT_TRUE(readRecord(c.type, rec, rev)) << c.type << " rev " << rev;
        }
    }
}

// The dimension seeds of the record fuzz target are whole records of their class.
TEST(DimRecords, FuzzSeedsRead) {
    const QString dir = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../fuzz/corpus/fuzz_db_records");
    static const int kTypes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 71};
    int seen = 0;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("records_dim_*")}, QDir::Files)) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray b = f.readAll();
        ASSERT_GE(b.size(), 2);
        const int type = kTypes[(BYTE(b[0]) / 16) % 10];
        const int rev = 4 + (BYTE(b[1]) % 32) % 17;
        EXPECT_EQ(BYTE(b[0]) % 16, 15) << name.toStdString();
        DimPtr d = readRecord(type, b.mid(2), rev);
        ASSERT_TRUE(d) << name.toStdString();
        EXPECT_EQ(recordOf(*d, rev), b.mid(2)) << name.toStdString();
        ++seen;
    }
    EXPECT_EQ(seen, 6);
}

// The scale text's fast path gives what the calculator gives, and leaves every other text to
// it.
TEST(DimRecords, PlainScaleFractionsAsTheCalculator) {
    const char* plain[] = {"1/1", "1/2", "3/7", "2", "100/3", "10/1", "999999999999999/7", "7/999999999999999"};
    for (const char* t : plain) {
        double fast = 0.0, calc = 0.0;
        ASSERT_TRUE(CZlDim::s_ckPlainScaleFraction(t, std::strlen(t), &fast)) << t;
        ASSERT_TRUE(tvsMacroGetScriptValueReal((std::string(t) + ";").c_str(), &calc)) << t;
        EXPECT_EQ(fast, calc) << t;
    }
    const char* other[] = {"", "0/1", "1/0", "0", "1 /2", "1/2 ", "1/2.5", "0.5", "1/2/3", "-1/2", "1234567890123456/1",
                           "a/b", "/2", "2/"};
    for (const char* t : other) {
        double v = -1.0;
        EXPECT_FALSE(CZlDim::s_ckPlainScaleFraction(t, std::strlen(t), &v)) << t;
        EXPECT_EQ(v, -1.0);
    }
    DimPtr d = sampleDim({12, 0, 320});
    for (const char* t : {"1/2", "1/2.5", "2*3", "1/0"}) {
        std::strcpy(d->m_szScale, t);
        double calc = 0.0;
        const bool ok = tvsMacroGetScriptValueReal((std::string(t) + ";").c_str(), &calc) && std::isfinite(calc) && calc != 0.0;
        EXPECT_EQ(d->ckGetDimScale(), ok ? calc : 1.0) << t;
    }
}
