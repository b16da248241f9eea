// The running main frame's messages: its registration on the bus, the option exchange, the
// pending redraw area, the off-screen picture budget and the file-open hand-off.

#include "frameuser_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc_template.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/file_hooks.h"
#include "db/geom/mvar.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "ui/settings/autosave_man.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <random>

namespace {

using tvtest::FrameUserTest;
using tvtest::writeBytes;

TEST_F(FrameUserTest, EveryMessageKindRoundTripsThroughTheBus) {
    using namespace zilmsg;
    // The folders come back in the payload.
    GetBinPath bin;
    EXPECT_EQ(send(bin), 1);
    EXPECT_EQ(bin.folder, Zilui_GetBinPath());
    GetEnvPath env;
    GetEnvPath2 env2;
    EXPECT_EQ(send(env), 1);
    EXPECT_EQ(send(env2), 1);
    EXPECT_EQ(env.folder, Zilui_GetStylePath());
    EXPECT_EQ(env2.folder, Zilui_GetStylePath());
    // The conversion questions and answers.
    const QString dwg = QStringLiteral("/x/A.DWG");
    EXPECT_EQ(send(IsNeedCvt{dwg}), 1);
    EXPECT_EQ(send(IsNeedCvt{QStringLiteral("/x/a.tvg")}), 0);
    const QString tvg = m_home.path() + QStringLiteral("/a.tvg");
    ASSERT_TRUE(writeBytes(tvg, QByteArrayLiteral("x")));
    GetRefFnameL read{tvg, QStringLiteral("untouched")};
    EXPECT_EQ(send(read), 1);
    EXPECT_EQ(read.answer, tvg);
    GetRefFnameS write{tvg, QStringLiteral("untouched")};
    EXPECT_EQ(send(write), 1);
    EXPECT_EQ(write.answer, tvg);
    // The converter is not connected: nothing is converted; the other product's has no handler.
    const QString to = m_home.path() + QStringLiteral("/out.tvg");
    EXPECT_EQ(send(GetCvtToPiw{dwg, to}), 0);
    EXPECT_EQ(send(GetCvtFromPiw{to, dwg}), 0);
    EXPECT_EQ(send(GetCvSXF2Piw{dwg, to}), 0);
    EXPECT_EQ(send(GetCvtQuorin{dwg, to}), 0);
    EXPECT_FALSE(QFileInfo::exists(to));
    EXPECT_EQ(send(SetSXFFiles{QString()}), 1);
    // The status texts and the print layout are taken (shown once their panes exist).
    EXPECT_EQ(send(DispMsg{0, QStringLiteral("text")}), 1);
    EXPECT_EQ(send(DispCmd{0, QStringLiteral("cmd")}), 1);
    EXPECT_EQ(send(DispSCmd{0, QStringLiteral("sub")}), 1);
    EXPECT_EQ(send(DispScale{QStringLiteral("1:1")}), 1);
    EXPECT_EQ(send(DispUnit{1, 2}), 1);
    EXPECT_EQ(send(DispXY{1.5, -2.5}), 1);
    EXPECT_EQ(send(PrintSetupChx{true}), 1);
    // The option exchange answers in the pack.
    CKCmdPack pack(5, -1, int(ID_NABI_ON));
    EXPECT_EQ(send(OpParam{0, &pack}), 1);
    EXPECT_EQ(pack.m_nIndex, 1);
    m_frame->m_rcPendingRedraw = CRect();
    EXPECT_EQ(send(MenuReDraw{{1, 2, 3, 4}}), 1);
    EXPECT_EQ(m_frame->m_rcPendingRedraw, CRect(1, 2, 3, 4));
    EXPECT_EQ(send(FileOpen{}), 1);
    EXPECT_EQ(send(ChkDocCount{}), 0);
    EXPECT_EQ(send(LoadSymbMan{}), 0);
    // The toolbar change remembers the active document.
    CMainFrame::s_pLastDoc = nullptr;
    EXPECT_EQ(send(TbarChg{}), 1);
    EXPECT_EQ(CMainFrame::s_pLastDoc, m_frame->ckGetActiveDocument());
    // Posted, a copy of the payload arrives after the current handler.
    m_frame->m_rcPendingRedraw = CRect();
    {
        MenuReDraw posted{{5, 6, 7, 8}};
        ASSERT_TRUE(post(posted));
    }
    EXPECT_TRUE(m_frame->m_rcPendingRedraw.IsRectEmpty());
    tvtest::spinFrame();
    EXPECT_EQ(m_frame->m_rcPendingRedraw, CRect(5, 6, 7, 8));

    // A destroyed frame answers nothing.
    m_frame->close();
    m_app->ExitInstance();
    m_app.reset();
    m_frame = nullptr;
    bin.folder.clear();
    EXPECT_EQ(send(bin), 0);
    EXPECT_TRUE(bin.folder.isEmpty());
}

// A message number sent the old way, with raw parameters and no payload, is not read as one: the
// frame answers as for a missing parameter and writes nothing through the pointers.
TEST_F(FrameUserTest, RawParametersOfATypedMessageAreNotTrusted) {
    const QString dwg = QStringLiteral("/x/A.DWG");
    QString answer = QStringLiteral("untouched");
    struct Case {
        UINT message;
        LRESULT expected;
    };
    const Case cases[] = {
        {zilmsg::GetBinPath::kMessage, 1},   {zilmsg::GetEnvPath::kMessage, 1},
        {zilmsg::IsNeedCvt::kMessage, 0},    {zilmsg::GetRefFnameL::kMessage, 0},
        {zilmsg::GetRefFnameS::kMessage, 0}, {zilmsg::GetCvtToPiw::kMessage, 0},
        {zilmsg::SetSXFFiles::kMessage, 1},  {zilmsg::OpParam::kMessage, 1},
        {zilmsg::MenuReDraw::kMessage, 1},
    };
    m_frame->m_rcPendingRedraw = CRect();
    for (const Case& c : cases) {
        EXPECT_EQ(plat::sendToMainFrame({c.message, WPARAM(&dwg), LPARAM(&answer)}), c.expected) << c.message;
        EXPECT_EQ(answer, QStringLiteral("untouched")) << c.message;
    }
    EXPECT_TRUE(m_frame->m_rcPendingRedraw.IsRectEmpty());
}

// An operation whose option exchange is recorded.
class ParamOp : public CKOperate {
public:
    int ckOnCmdParam(CKCmdPack* pack) override {
        seen.push_back(pack->m_pValues->m_nCmdID);
        return 1;
    }
    static inline std::vector<int> seen;
};

TEST_F(FrameUserTest, OptionExchangeAsksEnablingAndRoutesValues) {
    const auto enabled = [this](UINT id) {
        CKCmdPack pack(5, -1, int(id));
        EXPECT_EQ(zilmsg::send(zilmsg::OpParam{int(id), &pack}), 1);
        return pack.m_nIndex;
    };
    // ID_NABI_ON is always enabled by the frame, ID_WINDOW_NEW needs a drawing, 9876 has no handler.
    EXPECT_EQ(enabled(ID_NABI_ON), 1);
    EXPECT_EQ(enabled(9876), 0);
    ASSERT_NE(m_frame->ckGetActiveDocument(), nullptr);
    EXPECT_EQ(enabled(ID_WINDOW_NEW), 1);
    // Exit while no drawing is open is enabled.
    m_app->ckGetDocTemplate()->CloseAllDocuments();
    tvtest::spinFrame();
    ASSERT_EQ(m_frame->ckGetActiveDocument(), nullptr);
    EXPECT_EQ(enabled(ID_APP_EXIT), 1);
    EXPECT_EQ(enabled(ID_WINDOW_NEW), 0);
    // Values without a drawing: nothing happens.
    CKCmdPack none(CKCmdPack::kStore, -1, ID_CAL_AREA);
    EXPECT_EQ(zilmsg::send(zilmsg::OpParam{ID_CAL_AREA, &none}), 1);
    EXPECT_TRUE(m_app->ckGetCmdPrmList().empty() ||
                std::none_of(m_app->ckGetCmdPrmList().begin(), m_app->ckGetCmdPrmList().end(),
                             [](const CKCmdPrmValue& v) { return v.m_nCmdID == int(ID_CAL_AREA) && v.m_nCount > 0; }));
}

TEST_F(FrameUserTest, OptionValuesGoToTheOperationOrTheRememberedParameters) {
    CZilDoc* doc = m_frame->ckGetActiveDocument();
    ASSERT_NE(doc, nullptr);
    const auto exchange = [](int mode, int id, double value = 0.0) {
        CKCmdPack p(mode, -1, id);
        if (mode == CKCmdPack::kStore) p.m_pValues->ckSetValue(2, value);
        zilmsg::send(zilmsg::OpParam{id, &p});
        return p.m_pValues->ckGetValue(2);
    };
    const CKOpMaker previous = ckRegisterOpMaker("CKOpCalArea", [](const std::vector<int>&) { return new ParamOp; });
    ParamOp::seen.clear();
    ASSERT_TRUE(doc->ckNewOpCommand(ID_CAL_AREA, doc, 0));
    ASSERT_NE(dynamic_cast<ParamOp*>(doc->ckGetOperate()), nullptr);
    // The running command's own values go to its operation; others are remembered.
    exchange(CKCmdPack::kLoad, ID_CAL_AREA);
    EXPECT_EQ(ParamOp::seen, std::vector<int>{int(ID_CAL_AREA)});
    exchange(CKCmdPack::kStore, ID_EDDIM_BASE, 7.5);
    EXPECT_EQ(exchange(CKCmdPack::kLoad, ID_EDDIM_BASE), 7.5);
    EXPECT_EQ(ParamOp::seen.size(), 1u);

    // During the selection command 2200 is the operation's (which keeps nothing here).
    ASSERT_TRUE(doc->ckNewOpCommand(ID_SELECT, doc, 0));
    ASSERT_EQ(doc->ckGetOperate()->ckGetCmdID(), int(ID_SELECT));
    const size_t seen = ParamOp::seen.size(); // the ended operation may have stored its values
    EXPECT_EQ(exchange(CKCmdPack::kLoad, ID_EDDIM_BASE), 0.0);
    exchange(CKCmdPack::kStore, ID_CAL_AREA, 3.25);
    EXPECT_EQ(exchange(CKCmdPack::kLoad, ID_CAL_AREA), 3.25);
    EXPECT_EQ(ParamOp::seen.size(), seen);
    ckRegisterOpMaker("CKOpCalArea", previous);
}

TEST_F(FrameUserTest, AppendingAFileListsItsConversionAsKind3) {
    CZilDoc* doc = m_frame->ckGetActiveDocument();
    ASSERT_NE(doc, nullptr);
    const QString dxf = m_home.path() + QStringLiteral("/part.dxf");
    ASSERT_TRUE(tvtest::writeBytes(dxf, QByteArrayLiteral("0\nEOF\n")));
    const CKOpMaker previous = ckRegisterOpMaker("CKOpAddFile", [](const std::vector<int>&) { return new ParamOp; });
    tvtest::ConverterOnBus bus;
    for (UINT cmd : {ID_FILE_APPEND, ID_FILE_ADDREF}) {
        ASSERT_TRUE(doc->ckNewOpCommand(cmd, doc, 0));
        zilmsg::GetRefFnameL msg{dxf, {}};
        EXPECT_EQ(m_frame->OnGetRefFnameL(msg), 1);
        EXPECT_FALSE(msg.answer.isEmpty());
        CqnAutoSaveMan man;
        // Only the append command 1002 lists the copy for the clean-up of appended files.
        EXPECT_EQ(man.GetKindCount(3), cmd == ID_FILE_ADDREF ? 1 : 0) << cmd;
        man.DeleteAll(-1);
    }
    ckRegisterOpMaker("CKOpAddFile", previous);
}

// The database asks the frame for the names it reads: a foreign file is read through its
// converted working copy, a native one as it is, a missing one not at all; in conversion mode
// names pass unchanged.
TEST_F(FrameUserTest, TheDatabaseReadsNamesThroughTheFrame) {
    const KReadNameResolver before = kSetReadNameResolver(nullptr);
    const KConvertToPiwProc converterBefore = kSetConvertToPiw(nullptr);
    const int mode = CZlBase::sm_bConvertMode;
    CZlBase::sm_bConvertMode = 0;
    const QString dxf = m_home.path() + QStringLiteral("/part.dxf");
    const QString tvg = m_home.path() + QStringLiteral("/part.tvg");
    ASSERT_TRUE(tvtest::writeBytes(dxf, QByteArrayLiteral("0\nEOF\n")));
    ASSERT_TRUE(tvtest::writeBytes(tvg, QByteArrayLiteral("x")));
    EXPECT_TRUE(kResolveReadName(dxf).isEmpty());
    CMainFrame::ckInstallFileHooks();
    EXPECT_NE(kGetConvertToPiw(), nullptr);
    {
        tvtest::ConverterOnBus bus;
        const QString copy = kResolveReadName(dxf);
        EXPECT_FALSE(copy.isEmpty());
        EXPECT_NE(copy, dxf);
    }
    EXPECT_EQ(kResolveReadName(tvg), tvg);
    EXPECT_TRUE(kResolveReadName(m_home.path() + QStringLiteral("/none.dxf")).isEmpty());
    CZlBase::sm_bConvertMode = 1;
    EXPECT_EQ(kResolveReadName(dxf), dxf);
    CZlBase::sm_bConvertMode = mode;
    kSetReadNameResolver(before);
    kSetConvertToPiw(converterBefore);
    CqnAutoSaveMan().DeleteAll(-1);
}

TEST_F(FrameUserTest, PendingRedrawGrowsToTheUnion) {
    struct Step {
        RECT given;
        CRect expected;
    };
    const Step steps[] = {
        {{30, 40, 10, 20}, CRect(10, 20, 30, 40)},  // reversed corners are normalised
        {{0, 25, 15, 35}, CRect(0, 20, 30, 40)},
        {{-5, -6, 100, 3}, CRect(-5, -6, 100, 40)},
    };
    m_frame->m_rcPendingRedraw = CRect();
    for (const Step& s : steps) {
        EXPECT_EQ(zilmsg::send(zilmsg::MenuReDraw{s.given}), 1);
        EXPECT_EQ(m_frame->m_rcPendingRedraw, s.expected);
    }
    EXPECT_EQ(zilmsg::send(zilmsg::MenuReDraw{}), 1);
    EXPECT_EQ(m_frame->m_rcPendingRedraw, steps[2].expected);
}

TEST_F(FrameUserTest, PendingRedrawHoldsEveryRectangleSinceItWasEmpty) {
    // Random rectangles at several sizes, with reversed corners and zero-size ones.
    std::mt19937 rng(26103);
    for (int scale : {1, 1000, 10000000}) {
        std::uniform_int_distribution<int> coord(-scale, scale);
        for (int round = 0; round < 20; ++round) {
            m_frame->m_rcPendingRedraw = CRect();
            std::vector<CRect> since; // the rectangles given since the area was last empty
            for (int i = 0; i < 6; ++i) {
                RECT r{coord(rng), coord(rng), coord(rng), coord(rng)};
                if (i == 3) r.right = r.left;
                const bool wasEmpty = CRect(m_frame->m_rcPendingRedraw).IsRectEmpty();
                zilmsg::send(zilmsg::MenuReDraw{r});
                CRect n(r.left, r.top, r.right, r.bottom);
                n.NormalizeRect();
                if (wasEmpty) since.clear();
                since.push_back(n);
                const CRect got = m_frame->m_rcPendingRedraw;
                ASSERT_LE(got.left, got.right);
                ASSERT_LE(got.top, got.bottom);
                // Every rectangle is inside, and each side touches one of them.
                bool l = false, t = false, rr = false, b = false;
                for (const CRect& c : since) {
                    EXPECT_TRUE(got.left <= c.left && got.top <= c.top && got.right >= c.right && got.bottom >= c.bottom);
                    l |= got.left == c.left;
                    t |= got.top == c.top;
                    rr |= got.right == c.right;
                    b |= got.bottom == c.bottom;
                }
                EXPECT_TRUE(l && t && rr && b) << scale << " " << round << " " << i;
            }
        }
    }
}

TEST_F(FrameUserTest, ManyDrawingsDropAllButTheActivePicture) {
    _CKMVar::sm_bFreeOffDrawBmp = 0;
    while (m_app->ckGetDocCn() < 50) m_app->OnFileNew();
    EXPECT_EQ(m_frame->OnChkDocCount(), 0);
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 0);
    EXPECT_TRUE(m_app->freed.empty());

    m_app->OnFileNew();
    ASSERT_EQ(m_app->ckGetDocCn(), 51);
    CZilDoc* active = m_frame->ckGetActiveDocument();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(m_frame->OnChkDocCount(), 0);
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 1);
    EXPECT_EQ(m_app->freed.size(), 50u);
    for (CZilViewBase* v : active->ckGetViews())
        EXPECT_EQ(std::count(m_app->freed.begin(), m_app->freed.end(), v), 0);
    // Once set, the check frees nothing more; it clears at 5 drawings or fewer.
    m_app->freed.clear();
    m_frame->OnChkDocCount();
    EXPECT_TRUE(m_app->freed.empty());
    while (m_app->ckGetDocCn() > 6) m_app->ckGetDocTemplate()->CloseDocument(m_app->ckGetDocument(0));
    m_frame->OnChkDocCount();
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 1);
    m_app->ckGetDocTemplate()->CloseDocument(m_app->ckGetDocument(0));
    m_frame->OnChkDocCount();
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 0);
    _CKMVar::sm_bFreeOffDrawBmp = 0;
}

class HandOffTest : public FrameUserTest {
protected:
    QString handOff() const { return CMainFrame::ckGetHandOffPath(); }
    static QByteArray ini(const QString& path) {
        return (QStringLiteral("[Sheetpeek]\r\nOpen=") + path + QStringLiteral("\r\n")).toUtf8();
    }
    size_t opened() const { return m_app->opened.size(); }
};

TEST_F(HandOffTest, PrivateHandOffOpensTheFileAndIsDeleted) {
    const QString file = handOff();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(plat::privateTempDir() + u'/'));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/sheetpeek.ini")));
    const QString target = m_home.path() + QStringLiteral("/図面 1.tvg");
    // UTF-16 as the writing program may make it.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("[Sheetpeek]\r\nOpen=") + target + QStringLiteral("\r\n");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(tvtest::writeBytes(file, utf16));
    m_frame->showMinimized();
    EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 1);
    ASSERT_EQ(opened(), 1u);
    EXPECT_EQ(m_app->opened.back(), target);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(m_frame->isMinimized());
}

TEST_F(HandOffTest, FilesWithoutAPathAreDeletedWithoutEffect) {
    const QByteArray bodies[] = {
        QByteArrayLiteral("[Sheetpeek]\r\nOther=/x/a.tvg\r\n"),
        QByteArrayLiteral("[Elsewhere]\r\nOpen=/x/a.tvg\r\n"),
        QByteArrayLiteral("[Sheetpeek]\r\nOpen=None\r\n"),
        QByteArrayLiteral("[Sheetpeek]\r\nOpen=\r\n"),
        QByteArray(),
        QByteArray("\x00\xFF\x01", 3),
        ini(QString(5000, u'a')),                           // no path is that long
        QByteArray(70 * 1024, 'x') + ini(QStringLiteral("/x/a.tvg")), // oversized
    };
    for (const QByteArray& body : bodies) {
        ASSERT_TRUE(tvtest::writeBytes(handOff(), body));
        EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 1);
        EXPECT_FALSE(QFileInfo::exists(handOff()));
    }
    EXPECT_EQ(opened(), 0u);
    // No file at all: nothing.
    EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 1);
    EXPECT_EQ(opened(), 0u);
}

TEST_F(HandOffTest, HandOffOutsideThePrivateFolderIsIgnored) {
    // The shared temporary folder is where anyone could plant the file.
    const QString shared = QDir::tempPath() + QStringLiteral("/sheetpeek.ini");
    ASSERT_NE(shared, handOff());
    ASSERT_TRUE(tvtest::writeBytes(shared, ini(QStringLiteral("/x/planted.tvg"))));
    EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 1);
    EXPECT_EQ(opened(), 0u);
    EXPECT_TRUE(QFileInfo::exists(shared));

    // A link in the private folder is not followed (and is removed).
    ASSERT_TRUE(QFile::link(shared, handOff()));
    EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 1);
    EXPECT_EQ(opened(), 0u);
    EXPECT_FALSE(QFileInfo(handOff()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(shared));
}

TEST_F(HandOffTest, SameUserPeersAnnounceItThroughTheHandOverSocket) {
    const QString target = m_home.path() + QStringLiteral("/handed.tvg");
    ASSERT_TRUE(tvtest::writeBytes(handOff(), ini(target)));
    EXPECT_EQ(tvtest::sendServed(QString::fromUtf16(CMainFrame::kHandOffCommand)), CZilInstanceLink::Reply::Ack);
    tvtest::spinFrame();
    ASSERT_EQ(opened(), 1u);
    EXPECT_EQ(m_app->opened.back(), target);
    EXPECT_FALSE(QFileInfo::exists(handOff()));
}

} // namespace
