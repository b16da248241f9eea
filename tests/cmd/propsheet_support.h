#pragma once
// Shared set-up of the property-sheet tests: a command that names its pages, stand-in pages for
// kinds whose classes are built elsewhere (they count their refreshes), and the fixture's
// document with its sheet frame.

#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sel_curve_cache.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/ent_grp.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <vector>

namespace sheettest {

// A command offering a page list.
class PageOp : public CKOperate {
public:
    PageOp(UINT title, std::vector<int> kinds, int active) : m_title(title), m_kinds(std::move(kinds)), m_active(active) {}
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override {
        if (count) *count = int(m_kinds.size());
        if (pageIds) *pageIds = m_kinds.empty() ? nullptr : m_kinds.data();
        if (show) *show = m_active;
        return int(m_title);
    }
    UINT ckGetPopupMenuID() override { return m_popup; }
    // With keepSel the selection stays when it replaces the command before it.
    BOOL ckIsSelEditOp() override { return m_keepSel; }
    UINT m_title;
    BOOL m_keepSel = FALSE;
    std::vector<int> m_kinds;
    int m_active;
    UINT m_popup = 0;
};

// A curve modify command: the page list of one curve page over the document's caches.
class CurveOp : public PageOp, public CKSelCurveCache {
public:
    CurveOp(CZlEntGrp* group, int selKind, int pageKind)
        : PageOp(10401, {pageKind}, 0), CKSelCurveCache(group, selKind), m_selKind(selKind) {
        m_keepSel = TRUE;
    }
    int ckGetSelKind() override { return m_selKind; }
    int m_selKind;
};

// A stand-in page: a label, a hidden edit, a disabled edit and two usable edits (ids 501-505);
// it counts its refreshes by mode and the commands it receives.
class StubPage : public CKPropPage {
public:
    explicit StubPage(int kind) : CKPropPage(UINT(kind), 0), m_kind(kind) {}
    void BuildTemplate() override {
        SetCaption(QStringLiteral("P%1").arg(m_kind));
        ckSetTemplateSize(202, 76);
        auto* label = new QLabel(QStringLiteral(u"値(&V)："), this);
        label->setGeometry(4, 4, 60, 16);
        tvui::SetDlgCtrlID(label, 500);
        const int ids[] = {501, 502, 503, 504};
        for (int i = 0; i < 4; ++i) {
            auto* e = new QLineEdit(this);
            e->setGeometry(70, 4 + 22 * i, 80, 18);
            tvui::SetDlgCtrlID(e, ids[i]);
        }
        tvui::GetDlgItem(this, 501)->hide();
        tvui::GetDlgItem(this, 502)->setEnabled(false);
    }
    BOOL ckIsUpdateOnShow() override { return m_updateOnShow; }
    void ckUpdatePage(int mode) override { modes.push_back(mode); }
    BOOL ckApplyPage(int id) override {
        ++applied;
        return CKPropPage::ckApplyPage(id);
    }
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        commands.push_back(id);
        return CKPropPage::OnCommand(id, code, control);
    }
    int count(int mode) const {
        int n = 0;
        for (int m : modes) n += m == mode ? 1 : 0;
        return n;
    }
    int m_kind;
    BOOL m_updateOnShow = TRUE;
    std::vector<int> modes;
    std::vector<UINT> commands;
    int applied = 0;
};

class SheetTest : public optest::OpFixture {
protected:
    void SetUp() override {
        CkPropertySheet::sm_PinOn = 0;
        // The kinds of other issues' pages get stand-ins.
        CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* {
            if (kind == 10002 || kind == 10031 || kind == 10009) return new StubPage(kind);
            return nullptr;
        });
        OpFixture::SetUp();
    }
    void TearDown() override {
        OpFixture::TearDown();
        CKPropSheet::ckSetPageMaker(nullptr);
        CkPropertySheet::sm_PinOn = 0;
    }
    CKSheetFrame* sheetFrame() const { return doc ? doc->ckGetSheetFrame() : nullptr; }
    CKPropSheet* sheet() const {
        CKSheetFrame* f = sheetFrame();
        return f ? f->ckGetPropSheet() : nullptr;
    }
    StubPage* stub(int index) const { return sheet() ? dynamic_cast<StubPage*>(sheet()->GetPage(index)) : nullptr; }
    // Starts op as the document's command with the id; the sheet follows it.
    template <class Op>
    Op* begin(Op* op, UINT id = kTestCmdId) {
        start(op, id);
        doc->ckChangePropSheet(1, 0);
        return op;
    }
    LRESULT sendSheet(WPARAM wParam, const CKOperate* op) {
        return tvui::SendMessage(sheet(), CKPropSheet::kSheetMessage, wParam, op ? LPARAM(op->ckGetSerial()) : 0);
    }
    // Adds the entity as one step and selects it.
    template <class E>
    E* addSelected(E* e) {
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        e->_ckSelOn();
        group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
        return e;
    }
    // The sheet's Apply button clicked (it must be shown and enabled).
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isVisible());
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    // Entry index of the combo's open list clicked, as a person chooses it.
    static void chooseEntry(QComboBox* combo, int index) {
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(combo->model()->index(index, 0)).center());
        spin(0);
    }
};

} // namespace sheettest
