// The main window's settings commands and the default layer's tool tip.

#include "doclevel_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "ui/settings/profile_customize.h"
#include "ui/sheets/dlg_customize.h"

namespace doclevel {

namespace {

// Drives the main window's customize and menu-settings commands with scripted runners in place of
// the dialogs, then checks which settings, angle and message boxes each answer leaves behind; a
// last test covers the layer tool tip. The runners and the angle are static members shared by the
// whole program, so this scope copies them when constructed and writes them back when destroyed,
// even if a failed ASSERT returns early. It must therefore be declared before a test replaces a
// runner.
struct FrameRunnersScope {
    CMainFrame::CustomizeRunner customize = CMainFrame::s_customizeRunner;
    CMainFrame::MenuSettingsRunner menu = CMainFrame::s_menuSettingsRunner;
    double angle = _CKMVar::sm_dAngleOctalJudge;
    ~FrameRunnersScope() {
        CMainFrame::s_customizeRunner = customize;
        CMainFrame::s_menuSettingsRunner = menu;
        _CKMVar::sm_dAngleOctalJudge = angle;
    }
};

} // namespace

TEST_F(LevelTest, CustomizeTakesOverSettingsAndAsksForARestartOnlyWhenNeeded) {
    FrameRunnersScope scope;
    // The options sheet runs without a runner.
    CMainFrame::s_customizeRunner = nullptr;
    ASSERT_TRUE(frameUpdate(ID_SET_CUSTMIZE).m_bEnabled);
    CMainFrame::s_customizeRunner = [](BOOL, CMainFrame::CustomizeResult&) { return IDCANCEL; };
    ASSERT_TRUE(frameUpdate(ID_SET_CUSTMIZE).m_bEnabled);
    struct Row {
        int button, fonts, autosave, menu;
        size_t boxes;
        int dragMenu;
    };
    // One box is expected when fonts or autosave changed, and still only one when both did (fourth
    // row). A menu choice of 2 is expected as drag menu 1, so nonzero choices end as 1; -1 marks
    // the cancelled row, where the old setting must stay.
    const Row rows[] = {{IDOK, 0, 0, 0, 0, 0}, {IDOK, 1, 0, 1, 1, 1}, {IDOK, 0, 1, 2, 1, 1},
                        {IDOK, 1, 1, 0, 1, 0}, {IDCANCEL, 1, 1, 1, 0, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.button << r.fonts << r.autosave << r.menu);
        // 7 is a value no accepted row produces, so finding it afterwards shows that Cancel wrote
        // nothing.
        m_app->ckSetDragMenuOn(7);
        // The settings file's navigation values are taken over, also after Cancel.
        const int snapAng = _CKMVar::sm_bSnapAng ? 0 : 1;
        {
            CkProfileCustomize c;
            // The first four arguments repeat the running values; snapAng is flipped against the
            // running one each round, so a stale value can't pass the check below.
            c.WriteNaviSnap(_CKMVar::sm_bNavi, _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bSnapHV,
                            snapAng, 12.5);
        }
        const size_t before = boxes().size();
        CMainFrame::s_customizeRunner = [&](BOOL, CMainFrame::CustomizeResult& res) {
            res.fontsChanged = r.fonts;
            res.autosaveChanged = r.autosave;
            res.menuChoice = r.menu;
            return r.button;
        };
        fire(ID_SET_CUSTMIZE);
        ASSERT_EQ(boxes().size() - before, r.boxes);
        if (r.boxes) EXPECT_EQ(boxes().back().messageId, 3033u);
        EXPECT_EQ(m_app->ckIsDragMenuOn(), r.dragMenu < 0 ? 7 : r.dragMenu);
        EXPECT_EQ(_CKMVar::sm_bSnapAng, snapAng);
        EXPECT_EQ(_CKMVar::sm_dSnapAngPitch, 12.5);
    }
}

TEST_F(LevelTest, MenuSettingsTakeOverTheActiveAngleOnlyOnOk) {
    FrameRunnersScope scope;
    CMainFrame::s_menuSettingsRunner = nullptr;
    ASSERT_TRUE(frameUpdate(ID_SET_OPTION).m_bEnabled);
    _CKMVar::sm_dAngleOctalJudge = 10.0;
    QString caption;
    // The results are filled in although the button is Cancel, which shows that the button decides
    // and not the contents of res.
    CMainFrame::s_menuSettingsRunner = [&](CDlgCustomize& dialog, CMainFrame::MenuSettingsResult& res) {
        caption = dialog.windowTitle();
        res.activeAngle = 30.0;
        res.keysChanged = 1;
        return IDCANCEL;
    };
    ASSERT_TRUE(frameUpdate(ID_SET_OPTION).m_bEnabled);
    fire(ID_SET_OPTION);
    EXPECT_EQ(_CKMVar::sm_dAngleOctalJudge, 10.0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(caption, QStringLiteral("メニュー設定"));
    CMainFrame::s_menuSettingsRunner = [&](CDlgCustomize&, CMainFrame::MenuSettingsResult& res) {
        res.activeAngle = 30.0;
        res.keysChanged = 1;
        return IDOK;
    };
    fire(ID_SET_OPTION);
    EXPECT_EQ(_CKMVar::sm_dAngleOctalJudge, 30.0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, 3033u);
    // Both commands run again after a cancel, back at the default command.
    EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT);
    EXPECT_TRUE(frameUpdate(ID_URL_HOME).m_bEnabled);
}

TEST_F(LevelTest, DefaultLayerTipNamesTheLayer) {
    CZlLayer* layer = base()->ckGetCZlPicInfo()->ckGetLayer(base()->ckGetCurLayer());
    // An empty name gives the tip to compare with at the end, when the name is emptied again.
    layer->m_szName[0] = 0;
    const QString framework = frame->OnToolTipText(ID_COMB_LAYER);
    const std::u16string name = u"外形線";
    std::copy(name.begin(), name.end(), layer->m_szName);
    // std::copy brings no terminator along, so it is set here, at index 3 for this name.
    layer->m_szName[name.size()] = 0;
    EXPECT_EQ(frame->OnToolTipText(ID_COMB_LAYER), QStringLiteral("外形線"));
    layer->m_szName[0] = 0;
    EXPECT_EQ(frame->OnToolTipText(ID_COMB_LAYER), framework);
}

} // namespace doclevel
