// The open options: remembered values of the file-open command, the automation presets, the
// files without options, and the notice about exploded symbol blocks.

#include "tests/cmd/docopen_support.h"

#include "cmd/ops/core/cmd_pack.h"
#include "db/geom/mvar.h"
#include "ui/kit/ctrl_id.h"

#include <QAbstractButton>

namespace {

using docopen::DocOpenTest;

constexpr UINT kOpen = 57601;

// The remembered values of the file-open command; nullopt when none are stored.
std::optional<CKCmdPrmValue> remembered(CZilDoc& doc) {
    CKCmdPack pack(CKCmdPack::kLoad, -1, int(kOpen));
    if (!doc.ckCommandParam(kOpen, &pack)) return std::nullopt;
    return *pack.m_pValues;
}

void remember(CZilDoc& doc, int count, std::initializer_list<double> values) {
    CKCmdPack pack(CKCmdPack::kStore, -1, int(kOpen));
    int i = 0;
    for (double v : values) pack.m_pValues->m_dValues[size_t(i++)] = v;
    pack.m_pValues->m_nCount = count;
    ASSERT_TRUE(doc.ckCommandParam(kOpen, &pack));
}

struct Options {
    int env = -1, init = -1, layers = -1;
    bool operator==(const Options&) const = default;
};

class OpenOptionsTest : public DocOpenTest {
protected:
    void TearDown() override {
        _CKMVar::szl_bOnActiveX = 0;
        _CKMVar::szl_bOpenSetDlg = 0;
        _CKMVar::szl_bLoadEnv = 3;
        _CKMVar::szl_bLoadDef = 1;
        _CKMVar::szl_bLoadLayer = 1;
        _CKMVar::szl_bSepSymb = 0;
        DocOpenTest::TearDown();
    }
    Options ask(CZilDoc& doc, const QString& path, int* result = nullptr) {
        Options o;
        const int r = doc.ckGetLoadHeaderFlg(path, &o.env, &o.init, &o.layers);
        if (result) *result = r;
        return o;
    }
};

TEST_F(OpenOptionsTest, RememberedValuesPresetAndAreStoredBack) {
    struct Case {
        const char* what;
        const char* path;
        std::optional<std::pair<int, std::vector<double>>> stored; // count, values
        Options expected;
        int explode;
        int storedCount;
        std::vector<double> storedValues; // the first four after the open
    } cases[] = {
        {"nothing stored", "a.tvg", std::nullopt, {3, 1, 1}, 0, 4, {3, 1, 1, 0}},
        {"all stored, explode", "a.tvg", std::make_pair(4, std::vector<double>{1, 0, 1, 1}), {1, 0, 1}, 1, 4, {1, 0, 1, 1}},
        // Value n is read only when the count exceeds n.
        {"count 2", "a.tvg", std::make_pair(2, std::vector<double>{2, 1, 1, 1}), {2, 1, 0}, 0, 4, {2, 1, 0, 0}},
        {"count 0", "a.tvg", std::make_pair(0, std::vector<double>{3, 1, 1, 1}), {0, 0, 0}, 0, 4, {0, 0, 0, 0}},
        // Explode only for the native kinds; a DXF leaves value 3 as it was.
        {"dxf", "a.dxf", std::make_pair(4, std::vector<double>{3, 1, 1, 1}), {3, 1, 1}, 0, 4, {3, 1, 1, 1}},
        {"dxf, count 3", "a.DXF", std::make_pair(3, std::vector<double>{1, 1, 0}), {1, 1, 0}, 0, 3, {1, 1, 0, 0}},
        // The notice's mark after the four values stays.
        {"notice mark", "b.TVG", std::make_pair(5, std::vector<double>{3, 1, 1, 0, 1}), {3, 1, 1}, 0, 5, {3, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_app.ckGetCmdPrmList().clear();
        CZilDoc doc;
        if (c.stored) {
            const auto& [count, values] = *c.stored;
            CKCmdPack pack(CKCmdPack::kStore, -1, int(kOpen));
            for (size_t i = 0; i < values.size(); ++i) pack.m_pValues->m_dValues[i] = values[i];
            pack.m_pValues->m_nCount = count;
            ASSERT_TRUE(doc.ckCommandParam(kOpen, &pack));
        }
        int result = 0;
        EXPECT_EQ(ask(doc, file(QString::fromLatin1(c.path)), &result), c.expected);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(doc.ckGetDBase()->m_bSepBlock, c.explode);
        const auto after = remembered(doc);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->m_nCount, c.storedCount);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(after->m_dValues[size_t(i)], c.storedValues[size_t(i)]) << i;
        if (c.storedCount == 5) {
            EXPECT_EQ(after->m_dValues[4], 1.0);
        }
        // The native-kind mark follows the extension.
        EXPECT_EQ(doc.ckGetDBase()->m_bNativeFile, QString::fromLatin1(c.path).endsWith(QLatin1String("tvg"), Qt::CaseInsensitive) ? 1 : 0);
    }
}

// The options chosen reach the reader: without the environment the drawing keeps its own
// paper scale, with it the file's is taken.
TEST_F(OpenOptionsTest, ChosenOptionsReachTheReader) {
    const QString path = file(QStringLiteral("scale.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, {{{0, 0}, {1, 0}}}, {}, [](CZlBase& db) { db.m_env.ckSetPScaleEx(250.0); }));
    for (int env : {0, 1}) {
        SCOPED_TRACE(env);
        CZilDoc doc;
        remember(doc, 3, {double(env), 1, 1});
        double before = 0.0;
        doc.ckGetDBase()->m_env.ckGetPScale(&before, nullptr);
        ASSERT_NE(before, 250.0);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        double after = 0.0;
        doc.ckGetDBase()->m_env.ckGetPScale(&after, nullptr);
        EXPECT_EQ(after, env ? 250.0 : before);
        EXPECT_EQ(doc.m_nReadOpt[0], env);
    }
}

TEST_F(OpenOptionsTest, DialogAsksWhenOpeningInteractively) {
    Zilui_SetOpenOmit(0);
    docopen::FrameStandIn frame;
    const QString path = file(QStringLiteral("d.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, {{{0, 0}, {2, 2}}}));
    int button = IDCANCEL;
    std::vector<bool> explodeEnabled;
    docopen::ModalAnswer dialogs([&](const plat::ModalDialogRequest& r) {
        auto* w = qobject_cast<QWidget*>(r.dialog);
        auto box = [&](int id) { return qobject_cast<QAbstractButton*>(tvui::GetDlgItem(w, id)); };
        if (QAbstractButton* b = box(6795)) {
            explodeEnabled.push_back(b->isEnabled());
            // As a person can: only while enabled.
            if (b->isEnabled()) b->setChecked(true);
        }
        if (QAbstractButton* b = box(6790)) b->setChecked(false);
        return button;
    });
    // Cancel: not opened, nothing said, nothing remembered.
    {
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_EQ(dialogs.templates.back(), 6414u);
        EXPECT_TRUE(m_boxes.requests().empty());
        EXPECT_FALSE(remembered(doc));
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 0);
    }
    // OK: the choices are taken and remembered, and the frame repaints what the dialog covered.
    button = IDOK;
    CZilDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_EQ(doc.m_nReadOpt[2], 0);
    EXPECT_EQ(doc.ckGetDBase()->m_bSepBlock, 1);
    EXPECT_EQ(frame.count(zilmsg::MenuReDraw::kMessage), 1);
    const auto after = remembered(doc);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->m_nCount, 4);
    EXPECT_EQ(after->m_dValues[2], 0.0);
    EXPECT_EQ(after->m_dValues[3], 1.0);
    // A DXF cannot explode symbol blocks: the box is disabled and stays off.
    CZilDoc dxf;
    EXPECT_EQ(ask(dxf, file(QStringLiteral("x.dxf"))).layers, 0);
    EXPECT_EQ(dxf.ckGetDBase()->m_bSepBlock, 0);
    EXPECT_EQ(explodeEnabled, (std::vector<bool>{true, true, false}));
}

TEST_F(OpenOptionsTest, AutomationPresetsAndFilesWithoutOptions) {
    _CKMVar::szl_bOnActiveX = 1;
    _CKMVar::szl_bLoadEnv = 2;
    _CKMVar::szl_bLoadDef = 0;
    _CKMVar::szl_bLoadLayer = 1;
    _CKMVar::szl_bSepSymb = 1;
    Zilui_SetOpenOmit(0);
    docopen::ModalAnswer dialogs([](const plat::ModalDialogRequest&) { return int(IDCANCEL); });
    {
        CZilDoc doc;
        EXPECT_EQ(ask(doc, file(QStringLiteral("x.tvg"))), (Options{2, 0, 1}));
        EXPECT_EQ(doc.ckGetDBase()->m_bSepBlock, 1);
        // Nothing asked, nothing remembered.
        EXPECT_EQ(dialogs.shown, 0);
        EXPECT_FALSE(remembered(doc));
    }
    _CKMVar::szl_bOnActiveX = 0;
    // No path and the ".pr3" kind take everything and explode nothing, without asking.
    for (const QString& path : {QString(), file(QStringLiteral("p.pr3")), file(QStringLiteral("P.PR3"))}) {
        CZilDoc doc;
        doc.ckGetDBase()->m_bSepBlock = 1;
        EXPECT_EQ(ask(doc, path), (Options{3, 1, 1}));
        EXPECT_EQ(doc.ckGetDBase()->m_bSepBlock, 0);
        EXPECT_EQ(dialogs.shown, 0);
        EXPECT_FALSE(remembered(doc));
    }
    // Null out pointers are allowed.
    CZilDoc doc;
    EXPECT_EQ(doc.ckGetLoadHeaderFlg(file(QStringLiteral("p.pr3")), nullptr, nullptr, nullptr), 1);
}

TEST_F(OpenOptionsTest, ExplodedSymbolNoticeUntilTheUserDeclinesIt) {
    int tick = 1;
    docopen::ModalAnswer dialogs([&](const plat::ModalDialogRequest& r) {
        if (QWidget* box = tvui::GetDlgItem(qobject_cast<QWidget*>(r.dialog), 7071)) {
            if (auto* check = qobject_cast<QAbstractButton*>(box)) check->setChecked(tick != 0);
        }
        return int(IDOK);
    });
    CZilDoc doc;
    // Without remembered values there is nothing to hold the choice: no notice.
    doc.ckShowSepSymbNotice();
    EXPECT_EQ(dialogs.shown, 0);
    remember(doc, 4, {3, 1, 1, 1});
    tick = 0;
    doc.ckShowSepSymbNotice();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(remembered(doc)->m_nCount, 4);
    tick = 1;
    doc.ckShowSepSymbNotice();
    EXPECT_EQ(dialogs.shown, 2);
    ASSERT_EQ(remembered(doc)->m_nCount, 5);
    EXPECT_EQ(remembered(doc)->m_dValues[4], 1.0);
    EXPECT_EQ(dialogs.templates, (std::vector<UINT>{6664, 6664}));
    // Never again.
    doc.ckShowSepSymbNotice();
    EXPECT_EQ(dialogs.shown, 2);
    // While the open options are asked, the notice is not needed.
    remember(doc, 4, {3, 1, 1, 1});
    Zilui_SetOpenOmit(0);
    doc.ckShowSepSymbNotice();
    EXPECT_EQ(dialogs.shown, 2);
}

} // namespace
