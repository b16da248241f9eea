// Layer-colour files, and the shipped default setting files loaded into a new drawing.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "platform/codepage.h"
#include "tests/ui/setfiles_env_support.h"
#include "ui/settings/free_space.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_layer.h"

#include <QFileInfo>

using namespace tvtest;

namespace {

// Writes layer-colour files from one drawing, reads them into another and compares the layer
// colours and the six layer options of the environment. dress gives a drawing values that depend
// on a seed, so values left over from before a load differ from loaded ones, and expectEmptyLayers
// checks that a load also cleared names and states. The later tests turn to refused names, a full
// disk, code page files and the shipped defaults. Layers are numbered from 1.
DWORD colourOf(CZlBase& b, int n) { return b.ckGetCZlPicInfo()->ckGetLayer(n)->m_dwColor; }

// Layers with names, states and colours of their own, and layer options off their defaults.
void dress(CZlBase& b, DWORD seed) {
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) {
        CZlLayer* l = b.ckGetCZlPicInfo()->ckGetLayer(n);
        // With seed 0x7FFFFF00 layer 36 gets 0x7FFFFFFC and layer 37 gets 0x80000003, so the sign
        // bit changes inside the range. The sum is unsigned and may wrap.
        l->m_dwColor = seed + DWORD(n) * 7;
        l->m_byStatus = CZlLayer::ST_BACK;
        l->m_szName[0] = u'L';
        l->m_szName[1] = 0;
        l->m_byUsed = 1;
    }
    CZlEnv* e = b.ckGetCZlEnv();
    e->m_byBackSSw = BYTE(seed & 1);
    e->m_byOnlySSw = 2;
    e->m_mcColBack.iniIn(0xC800FF00u + seed);
    // Seeds 0x7FFFFF00 and 11 give index 40 and 43 here, and 2 and 3 for the markup switch, so the
    // round trip can tell them apart.
    e->m_mcColOnly.setIndex(40 + int(seed % 8));
    e->m_byConfCSw = 1;
    e->m_byMarkupSw = BYTE(1 + seed % 3);
}

// The ASSERTs leave this helper alone; the calling test goes on after a failure.
void expectEmptyLayers(CZlBase& b) {
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) {
        const CZlLayer* l = b.ckGetCZlPicInfo()->ckGetLayer(n);
        ASSERT_EQ(l->m_byStatus, 0) << n;
        ASSERT_EQ(l->m_szName[0], 0) << n;
    }
}

class LayerFileTest : public SetFilesTest {};

TEST_F(LayerFileTest, RoundTripOfColoursAndOptions) {
    CZlBase a, b;
    dress(a, 0x7FFFFF00u); // colours on both sides of 2^31
    dress(b, 11);
    CkProfileLayerValue p;
    ASSERT_EQ(p.WriteData(&a, path("c.Lc13")), 1);
    // b was dressed with seed 11, so a colour the read skipped would show as a difference.
    ASSERT_EQ(p.ReadData(&b, path("c.Lc13")), 1);
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) ASSERT_EQ(colourOf(b, n), colourOf(a, n)) << n;
    expectEmptyLayers(b);
    const CZlEnv* ea = a.ckGetCZlEnv();
    const CZlEnv* eb = b.ckGetCZlEnv();
    EXPECT_EQ(eb->m_byBackSSw, ea->m_byBackSSw);
    EXPECT_EQ(eb->m_byOnlySSw, ea->m_byOnlySSw);
    EXPECT_EQ(eb->m_mcColBack, ea->m_mcColBack);
    EXPECT_EQ(eb->m_mcColOnly, ea->m_mcColOnly);
    EXPECT_EQ(eb->m_byConfCSw, ea->m_byConfCSw);
    EXPECT_EQ(eb->m_byMarkupSw, ea->m_byMarkupSw);
    const IniMap m = readIni(path("c.Lc13"));
    // 255 colour keys and the six layer options, 261 in all.
    EXPECT_EQ(m.size(), 255 + 6);
    // Layer 1 holds 0x7FFFFF00 + 7, which is 2147483399 in the file.
    EXPECT_EQ(m.value("LAYERC/ColConf001"), QString::number(int32_t(0x7FFFFF07u)));
}

TEST_F(LayerFileTest, PartialFilesAndMissingKeys) {
    CZlBase fresh, b;
    dress(b, 5);
    const BYTE markup = b.ckGetCZlEnv()->m_byMarkupSw;
    const MCOLOR colBack = b.ckGetCZlEnv()->m_mcColBack;
    std::vector<std::pair<QString, QString>> e;
    // The number is padded to three digits: ColConf001 = 101 up to ColConf010 = 110.
    for (int n = 1; n <= 10; ++n) e.emplace_back(QString("LAYERC/ColConf%1").arg(n, 3, 10, QChar('0')), QString::number(100 + n));
    e.emplace_back("LAYERC/ColConf012", "999"); // after the first gap: not read
    e.emplace_back("LAYERC/OnlySSw", "0");
    writeIni(path("ten.lc13"), e);
    CkProfileLayerValue p;
    ASSERT_EQ(p.ReadData(&b, path("ten.lc13")), 1);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(colourOf(b, n), DWORD(100 + n));
    // Layers after the gap take a new drawing's colours. Layer 12 is neither the file's 999 nor
    // the dressed 5 + 84 = 89.
    for (int n = 11; n <= CZlPicInfo::kLayerCn; ++n) ASSERT_EQ(colourOf(b, n), colourOf(fresh, n)) << n;
    expectEmptyLayers(b);
    EXPECT_EQ(b.ckGetCZlEnv()->m_byOnlySSw, 0);
    EXPECT_EQ(b.ckGetCZlEnv()->m_byMarkupSw, markup); // absent keys leave their items
    EXPECT_EQ(b.ckGetCZlEnv()->m_mcColBack, colBack);

    // A missing file: every layer empty, the environment kept, no file made.
    dress(b, 9);
    const CZlEnv before(*b.ckGetCZlEnv());
    // A missing file still counts as a load with result 1.
    ASSERT_EQ(ckLoadLayerInfo(&b, path("none.Lc13")), 1);
    EXPECT_FALSE(QFileInfo::exists(path("none.Lc13")));
    expectEmptyLayers(b);
    EXPECT_EQ(colourOf(b, 200), colourOf(fresh, 200));
    EXPECT_EQ(b.ckGetCZlEnv()->m_byMarkupSw, before.m_byMarkupSw);
    EXPECT_EQ(b.ckGetCZlEnv()->m_mcColBack, before.m_mcColBack);
}

TEST_F(LayerFileTest, FileNamesAndFailures) {
    CZlBase a, b;
    dress(a, 3);
    dress(b, 4);
    CkProfileLayerValue w;
    ASSERT_EQ(w.WriteData(&a, path("colours.LC13")), 1);
    for (const char* bad : {"colours.lc4", "colours", ".Lc13", "colours.Lc13x"}) {
        SCOPED_TRACE(bad);
        // The copy has valid content, so the name alone can cause the refusal.
        QFile::copy(path("colours.LC13"), path(bad));
        CkProfileLayerValue p;
        EXPECT_EQ(p.ReadData(&b, path(bad)), 0);
        EXPECT_EQ(colourOf(b, 1), 4u + 7u);
        // The added 2 keeps each name unacceptable, for example colours.lc42.
        EXPECT_EQ(p.WriteData(&a, path(QString(bad) + "2")), 0);
        EXPECT_EQ(p.m_nStatus, -2);
    }
    EXPECT_EQ(ckLoadLayerInfo(nullptr, path("colours.LC13")), 0);
    EXPECT_EQ(ckLoadLayerInfo(&b, path("colours.LC13")), 1);
    EXPECT_EQ(colourOf(b, 1), 3u + 7u);

    // A nearly full disk: status -3 and nothing written.
    auto previous = tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 1000; });
    CkProfileLayerValue p;
    EXPECT_EQ(p.WriteData(&a, path("full.Lc13")), 0);
    EXPECT_EQ(p.m_nStatus, -3);
    EXPECT_FALSE(QFileInfo::exists(path("full.Lc13")));
    // The query is shared by the whole process; left in place, it would make later writes fail
    // too.
    tvui::setFreeSpaceQuery(std::move(previous));

    // The six environment keys alone, into another file for one call.
    CkProfileLayerValue q;
    ASSERT_EQ(q.WriteData(&a, path("x.Lc13")), 1);
    ASSERT_EQ(q.WriteLockLayer(b.ckGetCZlEnv(), path("lock.Lc13")), 1);
    // The options alone, without any colour key.
    EXPECT_EQ(readIni(path("lock.Lc13")).size(), 6);
    ASSERT_EQ(q.WriteLockLayer(a.ckGetCZlEnv(), {}), 1);
    // Writing the six options must leave the 255 colours in this file.
    EXPECT_EQ(readIni(path("x.Lc13")).size(), 255 + 6);
}

TEST_F(LayerFileTest, CodePage932FileStaysSo) {
    const QByteArray note = plat::fromUnicode(u"画層色");
    ASSERT_TRUE(writeBytes(path("sj.Lc13"), "[LAYERC]\r\nNote=" + note + "\r\nColConf001=5\r\n"));
    CZlBase a;
    CkProfileLayerValue p;
    ASSERT_EQ(p.ReadData(&a, path("sj.Lc13")), 1);
    EXPECT_EQ(colourOf(a, 1), 5u);
    ASSERT_EQ(p.WriteData(&a, path("sj.Lc13")), 1);
    const QByteArray bytes = readBytes(path("sj.Lc13"));
    // FF FE is the UTF-16 byte order mark; its absence shows that the rewrite kept the file's
    // encoding.
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.contains("Note=" + note));
    EXPECT_TRUE(bytes.contains("ColConf255="));
}

// The default files shipped for new drawings: copied by the start-up, loaded with result 1,
// and holding exactly what a new drawing has.
TEST_F(LayerFileTest, ShippedDefaultsLoadIntoANewDrawing) {
    ASSERT_EQ(Zilui_Init(), 1);
    const QString style = Zilui_GetStylePath();
    for (const char* name : {"TvaneLT.En13", "TvaneLT.St13", "TvaneLT.De13", "TvaneLT.Lc13"})
        ASSERT_TRUE(QFileInfo::exists(style + name)) << name;
    CZlBase base;
    // Emptied first, so the 12 styles counted below come from the load.
    base.ckGetCZlEnv()->kGetLStyleArray().clear();
    EXPECT_EQ(ckLoadEnvInfo(&base), 1);
    EXPECT_EQ(ckLoadInitInfo(&base), 1);
    EXPECT_EQ(ckLoadLayerInfo(&base), 1);
    EXPECT_EQ(base.ckGetCZlEnv()->kGetLStyleNum(), 12);

    // Written back from a new drawing, every file is as shipped.
    CZlBase fresh;
    CkProfileEnvValue::AddBuiltInLStyles(fresh.ckGetCZlEnv());
    // The line styles go to the current style file, not to new.En13, so this must be set before
    // the environment is written.
    Zilui_SetLinStyFileCurr(path("new.St13"));
    CkProfileEnvValue e;
    ASSERT_EQ(e.WriteData(fresh.ckGetCZlEnv(), path("new.En13")), 1);
    CkProfileInitValue i(&fresh);
    ASSERT_EQ(i.WriteData(fresh.thisDef(), path("new.De13"), 0), 1);
    CkProfileLayerValue l;
    ASSERT_EQ(l.WriteData(&fresh, path("new.Lc13")), 1);
    for (const char* ext : {".En13", ".St13", ".De13", ".Lc13"}) {
        SCOPED_TRACE(ext);
        // The maps are sorted by section and key, so the order of the keys in the files does not
        // matter.
        EXPECT_EQ(readIni(path(QString("new") + ext)), readIni(style + "TvaneLT" + ext));
    }
}

} // namespace
