// The point, image, OLE, fill and mixed-font members and the edit menu of the select-and-modify
// commands: their values, bars and applies over selections made in the view.

#include "selmod_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_fill.h"
#include "cmd/ops/edit/op_sel_font.h"
#include "cmd/ops/edit/op_sel_image.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "db/core/fill.h"
#include "db/core/point.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "image/qn_image.h"
#include "platform/dialogs.h"
#include "ui/dialogs/hatch_ptn_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "tests/db/group_test_ents.h"

#include <QLineEdit>
#include <QMenu>

#include <vector>

using selmodtest::kPi;
using selmodtest::SelModTest;

namespace {

// A 16 x 2 monochrome image or an 8 x 8 colour one at the origin's corner.
CZlImgEnt* makeImage(bool mono, double scale, const tagDVT2D& at) {
    auto* e = new CZlImgEnt;
    if (mono) {
        const uint8_t bits[] = {0x00, 0xFF, 0xFF, 0xFF};
        auto* m = new CqnImgMono;
        m->SetFromBits(16, 2, bits, 2);
        e->ckSetImage(m);
    } else {
        auto* dib = new CqnImgDIB;
        dib->CreateDIB(8, 8, 24, 0);
        e->ckSetImage(dib);
    }
    e->m_dScale = scale;
    e->m_vtPos = at;
    return e;
}

} // namespace

// A circle point and a square point: the shape list is mixed; "×" changes both in one step, and
// the shape all have already records nothing.
TEST_F(SelModTest, PointShapeMixedThenOneStep) {
    add(new CZlPoint({0, 0}, 1));
    add(new CZlPoint({10, 0}, 2));
    auto* op = dynamic_cast<CKOpSelPoint*>(selectWindow({-10, -10}, {20, 10}));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(*op->ckGetSelAttr(1), 1);
    EXPECT_EQ(g_byPntShape & 0x80, 0x80);
    showBar();
    QWidget* list = barCtrl(42);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ckbar::isUndef(list));
    const int steps = undoSteps();
    ASSERT_TRUE(keyInBar(42, Qt::Key_End));
    spin(0);
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) EXPECT_EQ(dynamic_cast<CZlPoint*>(entity(i))->byShape, 3) << i;
    doc->SetModifiedFlag(0);
    op->ckSetCmdValue(112, 0, 0);
    spin(0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(modified());
    EXPECT_EQ(op->ckGetCmdParamKey(), 1901);
}

// Order and scale together make one step, scale and inversion two; an inversion without a
// monochrome image leaves the document unmodified; a colour image disables the inversion.
TEST_F(SelModTest, ImageOrderScaleInversionSteps) {
    add(makeImage(true, 1.0, {0, 0}));
    add(makeImage(true, 1.0, {40, 0}));
    auto* op = dynamic_cast<CKOpSelImage*>(selectEverything());
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    EXPECT_EQ(op->ckIsReversible(), 1);
    int steps = undoSteps();
    op->ckGetZOrder(nullptr, 1);
    op->ckGetScale(nullptr, 1);
    EXPECT_EQ(op->ckGetZOrder(nullptr, 0), 0);
    op->ckSetZOrder(1);
    op->ckSetScale(2.0);
    const auto img = [&](int i) { return dynamic_cast<CZlImgEnt*>(entity(i)); };
    EXPECT_TRUE(op->ckApplySelAttr(1 | 2));
    for (int i : {0, 1}) EXPECT_TRUE(img(i)->m_iFront != 0 && img(i)->m_dScale == 2.0) << i;
    // Order and scale: one undo takes both back, a redo brings both.
    doc->ckOnEditUndo(nullptr);
    for (int i : {0, 1}) EXPECT_TRUE(img(i)->m_iFront == 0 && img(i)->m_dScale == 1.0) << i;
    EXPECT_EQ(undoSteps(), steps);
    doc->ckOnEditRedo(nullptr, nullptr);
    for (int i : {0, 1}) EXPECT_TRUE(img(i)->m_iFront != 0 && img(i)->m_dScale == 2.0) << i;
    // Scale and inversion: two steps; the first undo takes only the inversion back.
    const bool ink = img(0)->thisImage()->GetPixel(0, 0) == 0;
    op->ckSetScale(3.0);
    EXPECT_TRUE(op->ckApplySelAttr(2 | 4));
    EXPECT_NE(img(0)->thisImage()->GetPixel(0, 0) == 0, ink);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(img(i)->m_dScale, 3.0) << i;
    doc->ckOnEditUndo(nullptr);
    EXPECT_EQ(img(0)->thisImage()->GetPixel(0, 0) == 0, ink);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(img(i)->m_dScale, 3.0) << i;
    doc->ckOnEditUndo(nullptr);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(img(i)->m_dScale, 2.0) << i;
}

// Colour images only: the inversion is not offered, and a request inverts nothing, records
// nothing and leaves the document unmodified.
TEST_F(SelModTest, ImageInversionWithoutMonochromeChangesNothing) {
    add(makeImage(false, 1.0, {0, 0}));
    add(makeImage(false, 1.5, {40, 0}));
    auto* op = dynamic_cast<CKOpSelImage*>(selectEverything());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckIsReversible(), 0);
    const int steps = undoSteps();
    doc->SetModifiedFlag(0);
    EXPECT_FALSE(op->ckApplySelAttr(4));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    CCmdUI ui;
    op->ckUpdateCmdUI(101, &ui);
    EXPECT_FALSE(ui.m_bEnabled);
    // A scale typed into the bar: one step when confirmed, not one per key.
    showBar();
    ASSERT_TRUE(typeInBar(31, QStringLiteral("2.5")));
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(dynamic_cast<CZlImgEnt*>(entity(i))->m_dScale, 2.5) << i;
}

// The pattern dialog's angles are shown in -180..180, the cross pattern swaps parameters 1 and
// 2, a pass point picked from the bar changes every selected fill at once.
TEST_F(SelModTest, FillAnglesMappingAndBarPick) {
    struct {
        double deg, shown;
    } angles[] = {{200, 20}, {-190, -10}, {45, 45}, {180, 180}, {0, 0}};
    for (const auto& a : angles) EXPECT_NEAR(CKOpSelFill::ckShownAngle(a.deg * kPi / 180), a.shown, 1e-9) << a.deg;
    EXPECT_EQ(CKOpSelFill::ckDialogParamIndex(1, 2), 2);
    EXPECT_EQ(CKOpSelFill::ckDialogParamIndex(2, 2), 1);
    EXPECT_EQ(CKOpSelFill::ckDialogParamIndex(3, 2), 3);
    EXPECT_EQ(CKOpSelFill::ckDialogParamIndex(1, 3), 1);

    for (double x : {0.0, 30.0}) {
        auto* f = new CZlFill;
        const double values[] = {45 * kPi / 180, 5.0};
        f->ckSetPattern(1, values, 2);
        f->theBaseVt() = {x, 0};
        add(f);
    }
    auto* op = dynamic_cast<CKOpSelFill*>(selectEverything());
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    const _CZlFillExAttr* a = op->ckGetSelAttr(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CZlFill::s_ckIsPassVtEditable(a->m_nType) != 0, true);
    const int steps = undoSteps();
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(op->ckGetPickMode(), 1);
    EXPECT_EQ(op->ckIsPickForBar(), 1);
    clickAt({3, 4});
    spin(0);
    EXPECT_EQ(op->ckGetPickMode(), 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) {
        auto* f = dynamic_cast<CZlFill*>(entity(i));
        EXPECT_NEAR(f->theBaseVt().x, 3.0, 0.5) << i;
        EXPECT_NEAR(f->theBaseVt().y, 4.0, 0.5) << i;
    }
}

// The pass-point pick snaps as every point input: in the existing-point mode a click near a
// line's end takes the end; the cursor is the point cursor while the pick runs.
TEST_F(SelModTest, FillPassPointPickSnaps) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        resetSelection();
        std::vector<int> all(static_cast<size_t>(entityCount()));
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        CKDReg2D gone;
        if (!all.empty()) group()->ckDel(int(all.size()), all.data(), 0, nullptr, nullptr, &gone);
        setScale(4.0 / s, {0, 0});
        for (double x : {0.0, 30.0 * s}) {
            auto* f = new CZlFill;
            const double values[] = {45 * kPi / 180, 5.0 * s};
            f->ckSetPattern(1, values, 2);
            f->theBaseVt() = {x, 0};
            add(f);
        }
        auto* op = dynamic_cast<CKOpSelFill*>(selectEverything());
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 2);
        addLine({10 * s, 10 * s}, {20 * s, 10 * s});
        op->ckSetCmdValue(101, 0, 0);
        ASSERT_EQ(op->ckGetPickMode(), 1);
        _CKMVar::sm_iPmode = 0;
        moveTo({-20 * s, -20 * s});
        EXPECT_EQ(view->ckGetCursorID(), 7013u);
        _CKMVar::sm_iPmode = 2;
        clickAt({10.3 * s, 10.2 * s});
        spin(0);
        EXPECT_EQ(op->ckGetPickMode(), 0);
        for (int i : {0, 1}) {
            auto* f = dynamic_cast<CZlFill*>(entity(i));
            ASSERT_NE(f, nullptr);
            EXPECT_NEAR(f->theBaseVt().x, 10 * s, 1e-9 * s) << i;
            EXPECT_NEAR(f->theBaseVt().y, 10 * s, 1e-9 * s) << i;
        }
        _CKMVar::sm_iPmode = 0;
    }
}

// Menu 456: the edit commands with their sub-menus.
TEST_F(SelModTest, EditPopupMenu) {
    std::unique_ptr<QMenu> menu(ckLoadMenu(IDR_OPE_SELECT, FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* popup = menu->actions().front()->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral(u"編集(&G)"));
    std::vector<int> ids;
    QStringList subs;
    for (QAction* a : popup->actions()) {
        if (a->menu()) {
            subs << a->menu()->title();
            continue;
        }
        ids.push_back(tvui::GetDlgCtrlID(a));
    }
    EXPECT_EQ(ids, (std::vector<int>{1011, 1027, 1012, 1013, 1014, 57635, 57634, 1015}));
    EXPECT_EQ(subs, (QStringList{QStringLiteral(u"部分編集(&E)"), QStringLiteral(u"コピー(&F)"), QStringLiteral(u"移動(&M)")}));
}

// The OLE items' order from the bar's list: one step for the items that differ, none when all
// have it.
TEST_F(SelModTest, OleOrderFromTheBar) {
    for (int onTop : {0, 1}) {
        auto* e = new CZlOleEnt;
        e->m_iOnTop = onTop;
        add(e);
    }
    auto* op = dynamic_cast<CKOpSelOle*>(selectEverything());
    ASSERT_NE(op, nullptr);
    showBar();
    EXPECT_TRUE(ckbar::isUndef(barCtrl(41)));
    const int steps = undoSteps();
    ASSERT_TRUE(keyInBar(41, Qt::Key_End));
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) EXPECT_NE(dynamic_cast<CZlOleEnt*>(entity(i))->m_iOnTop, 0) << i;
    doc->SetModifiedFlag(0);
    op->ckSetCmdValue(111, 0, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(modified());
}

// The pattern dialog of a cross pattern: parameters 1 and 2 change places on the way in and out,
// angles show in -180..180; an edited interval reaches every selected fill. A pattern whose
// pass point cannot be edited disables the pick.
TEST_F(SelModTest, FillPatternDialogAndPickState) {
    const double deg = kPi / 180;
    for (double x : {0.0, 30.0}) {
        auto* f = new CZlFill;
        const double values[] = {200 * deg, 135 * deg, 2.0, 3.0};
        f->ckSetPattern(2, values, 4);
        f->theBaseVt() = {x, 0};
        add(f);
    }
    auto* op = dynamic_cast<CKOpSelFill*>(selectEverything());
    ASSERT_NE(op, nullptr);
    std::vector<double> shown;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CPdlgHatchPtn*>(r.dialog);
        if (!d) return int(IDCANCEL);
        shown.assign(d->m_dEntValue, d->m_dEntValue + 4);
        if (auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(d, CPdlgHatchPtn::IDC_EDIT0 + 1))) e->setText(QStringLiteral("7"));
        return int(IDOK);
    });
    const int steps = undoSteps();
    op->ckSetCmdValue(102, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NEAR(shown[0], 20.0, 1e-9);
    EXPECT_NEAR(shown[1], 2.0, 1e-12);
    EXPECT_NEAR(shown[2], 135.0, 1e-9);
    EXPECT_NEAR(shown[3], 3.0, 1e-12);
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) {
        auto* f = dynamic_cast<CZlFill*>(entity(i));
        ASSERT_GE(f->ckGetPatValueCn(), 4);
        EXPECT_NEAR(f->ckGetPatValues()[2], 7.0, 1e-12) << i;
        EXPECT_NEAR(f->ckGetPatValues()[1], 135 * deg, 1e-9) << i;
    }

    // A pattern without an editable pass point: the pick is not offered.
    for (int type : {1, 4}) {
        _CZlFillExAttr* a = op->ckGetSelAttr(1);
        ASSERT_NE(a, nullptr);
        a->m_nType = type;
        CCmdUI ui;
        op->ckUpdateCmdUI(101, &ui);
        EXPECT_EQ(ui.m_bEnabled != 0, CZlFill::s_ckIsPassVtEditable(type) != 0) << type;
    }
}

// A text with a two-level balloon: the mixed-font member with the selection, basic style and
// font pages (an entity with dimension text is selected), its title the base's.
TEST_F(SelModTest, MixedFontMemberPages) {
    add(tvtest::box(10, 0, 0, 10, 5));
    add(tvtest::box(56, 20, 0, 30, 5));
    auto* op = dynamic_cast<CKOpSelExFont*>(selectEverything());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSelKind(), 101);
    int count = 0, show = -1;
    const int* pages = nullptr;
    const int title = op->ckGetPropSheetID(&count, &pages, &show);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(pages, pages + count), (std::vector<int>{10031, 10002, 10012}));
    EXPECT_EQ(show, 0);
    EXPECT_EQ(title, op->CKOpSelect::ckGetSheetTitleID());
    EXPECT_EQ(op->ckGetModeNameID(), 0u);
    // A text apply with a non-zero flag does nothing.
    EXPECT_FALSE(op->ckApplySelAttr(1));
}
