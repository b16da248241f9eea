// The running main frame's messages: its registration on the bus, the option exchange, the
// pending redraw area, the off-screen picture budget and the file-open hand-off.

#include "frameuser_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc_template.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/operate.h"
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

TEST_F(FrameUserTest, FrameAnswersTheTableOnTheBus) {
    QString folder;
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetBinPath, 0, LPARAM(&folder)}), 1);
    EXPECT_EQ(folder, Zilui_GetBinPath());
    for (UINT m : {zilmsg::kGetEnvPath, zilmsg::kGetEnvPath2}) {
        folder.clear();
        EXPECT_EQ(plat::sendToMainFrame({m, 0, LPARAM(&folder)}), 1);
        EXPECT_EQ(folder, Zilui_GetStylePath());
    }
    const QString dwg = QStringLiteral("/x/A.DWG");
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kIsNeedCvt, WPARAM(&dwg), 0}), 1);
    // 2016 has no handler; 2072 does nothing; 2005 and 2006 without an answer string fail.
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetCvtQuorin, WPARAM(&dwg), LPARAM(&dwg)}), 0);
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kLoadSymbMan, 0, 0}), 0);
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetRefFnameL, WPARAM(&dwg), 0}), 0);
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetRefFnameS, WPARAM(&dwg), 0}), 0);
    // The converter is not connected: nothing is converted.
    const QString to = m_home.path() + QStringLiteral("/out.tvg");
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetCvtToPiw, WPARAM(&dwg), LPARAM(&to)}), 0);
    EXPECT_FALSE(QFileInfo::exists(to));
    // The toolbar change remembers the active document.
    CMainFrame::s_pLastDoc = nullptr;
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kTbarChg, 0, 0}), 1);
    EXPECT_EQ(CMainFrame::s_pLastDoc, m_frame->ckGetActiveDocument());

    // A destroyed frame answers nothing.
    m_frame->close();
    m_app->ExitInstance();
    m_app.reset();
    m_frame = nullptr;
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kGetBinPath, 0, LPARAM(&folder)}), 0);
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
        EXPECT_EQ(plat::sendToMainFrame({zilmsg::kOpParam, id, LPARAM(&pack)}), 1);
        return pack.m_nIndex;
    };
    // 2022 is always enabled by the frame, 2037 needs a drawing, 9876 has no handler.
    EXPECT_EQ(enabled(2022), 1);
    EXPECT_EQ(enabled(9876), 0);
    ASSERT_NE(m_frame->ckGetActiveDocument(), nullptr);
    EXPECT_EQ(enabled(2037), 1);
    // Exit while no drawing is open is enabled.
    m_app->ckGetDocTemplate()->CloseAllDocuments();
    tvtest::spinFrame();
    ASSERT_EQ(m_frame->ckGetActiveDocument(), nullptr);
    EXPECT_EQ(enabled(57665), 1);
    EXPECT_EQ(enabled(2037), 0);
    // Values without a drawing: nothing happens.
    CKCmdPack none(CKCmdPack::kStore, -1, 1344);
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kOpParam, 1344, LPARAM(&none)}), 1);
    EXPECT_TRUE(m_app->ckGetCmdPrmList().empty() ||
                std::none_of(m_app->ckGetCmdPrmList().begin(), m_app->ckGetCmdPrmList().end(),
                             [](const CKCmdPrmValue& v) { return v.m_nCmdID == 1344 && v.m_nCount > 0; }));
}

TEST_F(FrameUserTest, OptionValuesGoToTheOperationOrTheRememberedParameters) {
    CZilDoc* doc = m_frame->ckGetActiveDocument();
    ASSERT_NE(doc, nullptr);
    const auto exchange = [](int mode, int id, double value = 0.0) {
        CKCmdPack p(mode, -1, id);
        if (mode == CKCmdPack::kStore) p.m_pValues->ckSetValue(2, value);
        plat::sendToMainFrame({zilmsg::kOpParam, WPARAM(id), LPARAM(&p)});
        return p.m_pValues->ckGetValue(2);
    };
    const CKOpMaker previous = ckRegisterOpMaker("CKOpCalArea", [](const std::vector<int>&) { return new ParamOp; });
    ParamOp::seen.clear();
    ASSERT_TRUE(doc->ckNewOpCommand(1344, doc, 0));
    ASSERT_NE(dynamic_cast<ParamOp*>(doc->ckGetOperate()), nullptr);
    // The running command's own values go to its operation; others are remembered.
    exchange(CKCmdPack::kLoad, 1344);
    EXPECT_EQ(ParamOp::seen, std::vector<int>{1344});
    exchange(CKCmdPack::kStore, 2200, 7.5);
    EXPECT_EQ(exchange(CKCmdPack::kLoad, 2200), 7.5);
    EXPECT_EQ(ParamOp::seen.size(), 1u);

    // During the selection command 2200 is the operation's (which keeps nothing here).
    ASSERT_TRUE(doc->ckNewOpCommand(1011, doc, 0));
    ASSERT_EQ(doc->ckGetOperate()->ckGetCmdID(), 1011);
    const size_t seen = ParamOp::seen.size(); // the ended operation may have stored its values
    EXPECT_EQ(exchange(CKCmdPack::kLoad, 2200), 0.0);
    exchange(CKCmdPack::kStore, 1344, 3.25);
    EXPECT_EQ(exchange(CKCmdPack::kLoad, 1344), 3.25);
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
    for (UINT cmd : {1001u, 1002u}) {
        ASSERT_TRUE(doc->ckNewOpCommand(cmd, doc, 0));
        QString answer;
        EXPECT_EQ(m_frame->OnGetRefFnameL(WPARAM(&dxf), LPARAM(&answer)), 1);
        EXPECT_FALSE(answer.isEmpty());
        CqnAutoSaveMan man;
        // Only the append command 1002 lists the copy for the clean-up of appended files.
        EXPECT_EQ(man.GetKindCount(3), cmd == 1002u ? 1 : 0) << cmd;
        man.DeleteAll(-1);
    }
    ckRegisterOpMaker("CKOpAddFile", previous);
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
        EXPECT_EQ(plat::sendToMainFrame({zilmsg::kMenuReDraw, 0, LPARAM(&s.given)}), 1);
        EXPECT_EQ(m_frame->m_rcPendingRedraw, s.expected);
    }
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kMenuReDraw, 0, 0}), 1);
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
                plat::sendToMainFrame({zilmsg::kMenuReDraw, 0, LPARAM(&r)});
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
    EXPECT_EQ(m_frame->OnChkDocCount(0, 0), 0);
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 0);
    EXPECT_TRUE(m_app->freed.empty());

    m_app->OnFileNew();
    ASSERT_EQ(m_app->ckGetDocCn(), 51);
    CZilDoc* active = m_frame->ckGetActiveDocument();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(m_frame->OnChkDocCount(0, 0), 0);
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 1);
    EXPECT_EQ(m_app->freed.size(), 50u);
    for (CZilViewBase* v : active->ckGetViews())
        EXPECT_EQ(std::count(m_app->freed.begin(), m_app->freed.end(), v), 0);
    // Once set, the check frees nothing more; it clears at 5 drawings or fewer.
    m_app->freed.clear();
    m_frame->OnChkDocCount(0, 0);
    EXPECT_TRUE(m_app->freed.empty());
    while (m_app->ckGetDocCn() > 6) m_app->ckGetDocTemplate()->CloseDocument(m_app->ckGetDocument(0));
    m_frame->OnChkDocCount(0, 0);
    EXPECT_EQ(_CKMVar::sm_bFreeOffDrawBmp, 1);
    m_app->ckGetDocTemplate()->CloseDocument(m_app->ckGetDocument(0));
    m_frame->OnChkDocCount(0, 0);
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
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kFileOpen, 0, 0}), 1);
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
        EXPECT_EQ(plat::sendToMainFrame({zilmsg::kFileOpen, 0, 0}), 1);
        EXPECT_FALSE(QFileInfo::exists(handOff()));
    }
    EXPECT_EQ(opened(), 0u);
    // No file at all: nothing.
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kFileOpen, 0, 0}), 1);
    EXPECT_EQ(opened(), 0u);
}

TEST_F(HandOffTest, HandOffOutsideThePrivateFolderIsIgnored) {
    // The shared temporary folder is where anyone could plant the file.
    const QString shared = QDir::tempPath() + QStringLiteral("/sheetpeek.ini");
    ASSERT_NE(shared, handOff());
    ASSERT_TRUE(tvtest::writeBytes(shared, ini(QStringLiteral("/x/planted.tvg"))));
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kFileOpen, 0, 0}), 1);
    EXPECT_EQ(opened(), 0u);
    EXPECT_TRUE(QFileInfo::exists(shared));

    // A link in the private folder is not followed (and is removed).
    ASSERT_TRUE(QFile::link(shared, handOff()));
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::kFileOpen, 0, 0}), 1);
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
