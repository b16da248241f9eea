// The attribute filter sheet driven by control id through the modal hook: guide rows, the
// symbol-only and offset modes, the group and layer checks of OK, Cancel, the record written
// field by field, and a picture of the sheet.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/core/line.h"
#include "db/select/filter.h"
#include "db/special/block.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace filtdlgtest {

using F = _CZlFilterECPLLG;
using Act = std::function<int(CDlgFilterSheet*, CPagFiltAttr*)>;

// Every field of a filter record in order, so that two records compare byte for byte.
std::vector<int> fieldsOf(const F& f) {
    std::vector<int> v{f.m_iKindOn, f.m_iColorOn, f.m_iPenOn, f.m_iLTypeOn};
    v.insert(v.end(), std::begin(f.m_byKind), std::end(f.m_byKind));
    for (BYTE b : {f.m_byCLine, f.m_byRes1, f.m_byMarkup, f.m_byBlanked, f.m_byLayerOn, f.m_byGroupOn, f.m_bySymbSub,
                   f.m_byRes2})
        v.push_back(b);
    v.insert(v.end(), std::begin(f.m_byLayer), std::end(f.m_byLayer));
    v.push_back(f.m_wGroup);
    v.insert(v.end(), std::begin(f.m_byColor), std::end(f.m_byColor));
    v.insert(v.end(), std::begin(f.m_byPen), std::end(f.m_byPen));
    v.insert(v.end(), std::begin(f.m_byLType), std::end(f.m_byLType));
    v.push_back(f.m_byRes3);
    return v;
}

// The message ids shown so far.
std::vector<UINT> idsOf(const tvtest::MessageBoxRecorder& log) {
    std::vector<UINT> ids;
    for (const plat::MessageBoxRequest& r : log.requests()) ids.push_back(r.messageId);
    return ids;
}

std::set<int> selectedRows(const QListWidget* list) {
    std::set<int> rows;
    for (QListWidgetItem* it : list->selectedItems()) rows.insert(list->row(it));
    return rows;
}

std::vector<int> checks(const CCheckListBox* list) {
    std::vector<int> v;
    for (int i = 0; i < list->GetCount(); ++i) v.push_back(list->GetCheck(i));
    return v;
}

void clickBox(tvfilt::CFiltCheckList* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CheckRect(row).center());
}

void clickText(tvfilt::CFiltCheckList* list, int row) {
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + list->CheckBoxWidth() + 20, r.center().y()));
}

void clickId(QWidget* window, int id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(window, id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

class FilterSheet : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::make_unique<CZlBase>(1);
        CDlgFilterSheet::sm_pcZlBase = nullptr;
    }
    void TearDown() override { CDlgFilterSheet::sm_pcZlBase = nullptr; }

    CZlLine* addLine(int colour, int pen = 1, int ltype = 1, int layer = 1, WORD groups = 0) {
        auto* l = new CZlLine();
        l->m_mcColor1 = MCOLOR(colour);
        l->m_byPen1 = BYTE(pen);
        l->m_byLType = BYTE(ltype);
        l->m_wLayer = WORD(layer);
        l->m_wGroup = groups;
        base->thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        return l;
    }
    CZlBlock* addBlock(int from) {
        auto* b = new CZlBlock(base->thisEntGrpRoot());
        b->coSetBlkFrom(from);
        b->m_mcColor1 = MCOLOR(3);
        b->m_byPen1 = 2;
        b->m_byLType = 2;
        b->m_wLayer = 7;
        base->thisEntGrpRoot()->ckInc(b, 1, 0, nullptr);
        return b;
    }
    F& record() { return base->theFilterSelB(); }

    // Runs the sheet as the selection bar does; act answers the button to press.
    int run(CZlEnt* guide, const Act& act, int symbolOnly = 0, int offset = 0) {
        CDlgFilterSheet sheet(QStringLiteral("フィルタ"), nullptr, 0);
        CDlgFilterSheet::sm_pcZlBase = base.get();
        sheet.ckSetDlgData(symbolOnly, guide, offset, nullptr);
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* s = dynamic_cast<CDlgFilterSheet*>(r.dialog);
            if (!s || !s->AttrPage()) return IDCANCEL;
            return act(s, s->AttrPage());
        });
        const int rc = sheet.DoModal();
        plat::setModalDialogHandler(std::move(old));
        return rc;
    }

    std::unique_ptr<CZlBase> base;
};

// The guide entity picks one row per list, and the highlight stays on it.
TEST_F(FilterSheet, GuideRowsFollowTheEntity) {
    addLine(9);
    CZlLine* ext = addLine(263, 3, 5, 12, 0x0008);
    CZlLine* pal = addLine(10, 8, 16);
    // A construction line gives its kind only.
    CZlLine* cline = addLine(10, 8, 16);
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    struct Case {
        CZlEnt* guide;
        int kind, colour, pen, ltype;
    } cases[] = {{ext, 1, 15, 2, 4}, {pal, 1, 17, 7, 15}, {cline, 1, -1, -1, -1}};
    auto rows = [](int r) { return r < 0 ? std::set<int>{} : std::set<int>{r}; };
    for (const Case& c : cases) {
        int seen = 0;
        run(c.guide, [&](CDlgFilterSheet*, CPagFiltAttr* p) {
            ++seen;
            EXPECT_EQ(selectedRows(p->KindList()), rows(c.kind));
            EXPECT_EQ(selectedRows(p->ColorList()), rows(c.colour));
            EXPECT_EQ(selectedRows(p->PenList()), rows(c.pen));
            EXPECT_EQ(selectedRows(p->LTypeList()), rows(c.ltype));
            // A click on another row leaves the guide the only highlighted row.
            clickText(p->ColorList(), 3);
            if (c.colour >= 0) EXPECT_EQ(selectedRows(p->ColorList()), rows(c.colour));
            EXPECT_TRUE(tvui::GetDlgItem(p, CPagFiltAttr::IDC_SIMILAR)->isEnabled());
            return IDCANCEL;
        });
        EXPECT_EQ(seen, 1);
    }
    // Select similar checks the guide rows and switches the layer and group filters on.
    record().ckInitSel();
    std::vector<int> colourChecks;
    EXPECT_EQ(run(ext, [&](CDlgFilterSheet*, CPagFiltAttr* p) {
                  clickId(p, CPagFiltAttr::IDC_SIMILAR);
                  EXPECT_EQ(qobject_cast<QLineEdit*>(tvui::GetDlgItem(p, CPagFiltAttr::IDC_LAYER))->text(), "12");
                  colourChecks = checks(p->ColorList());
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(colourChecks[15], 1);
    EXPECT_EQ(record().m_byColor[262], 1);
    EXPECT_EQ(record().m_byKind[F::K_LINE], 1);
    EXPECT_EQ(record().m_byPen[2], 1);
    EXPECT_EQ(record().m_byLType[4], 1);
    EXPECT_EQ(record().m_byLayerOn, 1);
    EXPECT_EQ(record().m_byLayer[11], 1);
    EXPECT_EQ(record().m_byLayer[0], 0);
    EXPECT_EQ(record().m_byGroupOn, 1);
    EXPECT_EQ(record().m_wGroup, 4);
}

// A block guide gives its kind row by its origin and no colour, pen or line-type row.
TEST_F(FilterSheet, BlockGuideGivesOnlyItsKind) {
    const std::pair<int, int> kinds[] = {{0, 19}, {1, 12}, {2, 14}, {3, 13}, {5, 19}};
    for (auto [from, row] : kinds) {
        CZlBlock* b = addBlock(from);
        run(b, [&](CDlgFilterSheet*, CPagFiltAttr* p) {
            EXPECT_EQ(selectedRows(p->KindList()), std::set<int>{row}) << from;
            EXPECT_TRUE(selectedRows(p->ColorList()).empty()) << from;
            EXPECT_TRUE(selectedRows(p->PenList()).empty()) << from;
            EXPECT_TRUE(selectedRows(p->LTypeList()).empty()) << from;
            EXPECT_EQ(p->m_nSimLayer, 7);
            return IDCANCEL;
        });
    }
}

// Symbols only: row 12 alone is checked, the list is disabled and All On/Off leave it; OK
// writes the symbol byte on and every other kind byte off.
TEST_F(FilterSheet, SymbolOnlyKeepsTheKindList) {
    std::fill(std::begin(record().m_byKind), std::end(record().m_byKind), BYTE(1));
    std::vector<int> kindsAfter, coloursAfterOn, coloursAfterOff;
    const int rc = run(nullptr, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
        std::vector<int> only12(20, 0);
        only12[12] = 1;
        EXPECT_EQ(checks(p->KindList()), only12);
        EXPECT_FALSE(p->KindList()->isEnabled());
        clickId(s, CDlgFilterSheet::IDC_ONALL);
        coloursAfterOn = checks(p->ColorList());
        EXPECT_EQ(checks(p->KindList()), only12);
        clickId(s, CDlgFilterSheet::IDC_OFFALL);
        coloursAfterOff = checks(p->ColorList());
        kindsAfter = checks(p->KindList());
        return IDOK;
    }, 1);
    EXPECT_EQ(rc, IDOK);
    EXPECT_EQ(coloursAfterOn, std::vector<int>(coloursAfterOn.size(), 1));
    EXPECT_EQ(coloursAfterOff, std::vector<int>(coloursAfterOff.size(), 0));
    EXPECT_EQ(kindsAfter[12], 1);
    for (int k = 0; k < F::kKindCn; ++k) EXPECT_EQ(record().m_byKind[k], k == F::K_SYMB ? 1 : 0) << k;
}

// The offset command's kinds: only rows 1-3 take a click; All On still checks all 20 rows.
TEST_F(FilterSheet, OffsetModeLetsOnlyRowsOneToThreeToggle) {
    record().ckInitSel();
    run(nullptr, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
        for (int row = 0; row < 20; ++row) {
            clickBox(p->KindList(), row);
            EXPECT_EQ(p->KindList()->GetCheck(row), (row >= 1 && row <= 3) ? 1 : 0) << row;
        }
        // A second click unchecks (no third state is left behind).
        clickBox(p->KindList(), 2);
        EXPECT_EQ(p->KindList()->GetCheck(2), 0);
        clickId(s, CDlgFilterSheet::IDC_ONALL);
        EXPECT_EQ(checks(p->KindList()), std::vector<int>(20, 1));
        return IDCANCEL;
    }, 0, 1);
}

// With the group switch turned on, a number outside 1-10 refuses OK with message 2030 and
// the record stays as it was; with the switch off any number passes and is not written.
TEST_F(FilterSheet, GroupNumberOutsideOneToTenRefusesOk) {
    for (WORD group : {WORD(0), WORD(11)}) {
        record().ckInitSel();
        record().m_byGroupOn = 0;
        record().m_wGroup = group;
        const std::vector<int> before = fieldsOf(record());
        tvtest::MessageBoxRecorder log;
        bool stayedOpen = false;
        const int rc = run(nullptr, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
            clickId(p, CPagFiltAttr::IDC_GROUP_ON);
            EXPECT_TRUE(tvui::GetDlgItem(p, CPagFiltAttr::IDC_GROUP)->isEnabled());
            clickId(s, IDOK);
            stayedOpen = s->isVisible() && p->m_bError == 1;
            return IDOK;
        });
        EXPECT_TRUE(stayedOpen) << group;
        EXPECT_EQ(rc, IDCANCEL) << group;
        EXPECT_EQ(idsOf(log), (std::vector<UINT>{2030, 2030})) << group;
        EXPECT_EQ(fieldsOf(record()), before) << group;

        // The switch left off: OK passes and the number is not written.
        EXPECT_EQ(run(nullptr, [](CDlgFilterSheet*, CPagFiltAttr*) { return IDOK; }), IDOK);
        EXPECT_EQ(idsOf(log).size(), 2u);
        EXPECT_EQ(record().m_wGroup, group);
    }
}

// A bad layer text refuses OK with its message; a good one writes the layers.
TEST_F(FilterSheet, LayerTextIsCheckedAndWritten) {
    record().ckInitSel();
    record().m_byLayer[99] = 1;
    const std::vector<int> before = fieldsOf(record());
    tvtest::MessageBoxRecorder log;
    auto typeLayer = [](CPagFiltAttr* p, const QString& text) {
        clickId(p, CPagFiltAttr::IDC_LAYER_ON);
        auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(p, CPagFiltAttr::IDC_LAYER));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    };
    EXPECT_EQ(run(nullptr, [&](CDlgFilterSheet*, CPagFiltAttr* p) {
                  EXPECT_EQ(qobject_cast<QLineEdit*>(tvui::GetDlgItem(p, CPagFiltAttr::IDC_LAYER))->text(), "100");
                  EXPECT_FALSE(tvui::GetDlgItem(p, CPagFiltAttr::IDC_LAYER)->isEnabled());
                  typeLayer(p, "1 2");
                  return IDOK;
              }),
              IDCANCEL);
    EXPECT_EQ(idsOf(log), std::vector<UINT>{2028});
    EXPECT_EQ(fieldsOf(record()), before);

    EXPECT_EQ(run(nullptr, [&](CDlgFilterSheet*, CPagFiltAttr* p) {
                  typeLayer(p, "3-5,250-");
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(record().m_byLayerOn, 1);
    std::set<int> on;
    for (int i = 0; i < F::kLayerCn; ++i)
        if (record().m_byLayer[i]) on.insert(i + 1);
    EXPECT_EQ(on, (std::set<int>{3, 4, 5, 250, 251, 252, 253, 254, 255}));
}

// Cancel leaves the record as it was, whatever the controls show.
TEST_F(FilterSheet, CancelLeavesTheRecordByteIdentical) {
    addLine(40);
    record().ckInitSel();
    record().m_byColor[39] = 1;
    record().m_byColor[70] = 1; // an unused palette colour
    record().m_wGroup = 3;
    const std::vector<int> before = fieldsOf(record());
    for (int button : {int(IDCANCEL), 12345}) {
        const int rc = run(nullptr, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
            clickId(s, CDlgFilterSheet::IDC_ONALL);
            clickBox(p->KindList(), 4);
            clickId(p, CPagFiltAttr::IDC_GROUP_ON);
            return button;
        });
        EXPECT_EQ(rc, IDCANCEL);
        EXPECT_EQ(fieldsOf(record()), before);
    }
}

// OK writes each row into its bytes; palette colours 9-255 without a row are switched off.
TEST_F(FilterSheet, OkWritesRowsIntoTheirFields) {
    addLine(9);
    addLine(10);
    record().ckInitSel();
    record().m_byColor[70] = 1; // colour 71 is not used
    std::vector<int> kindsAfterLabel;
    const int rc = run(nullptr, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
        EXPECT_EQ(p->ColorList()->GetCount(), 18);
        // The kind label checks the whole list, a second click unchecks it.
        QTest::mouseClick(tvui::GetDlgItem(p, CPagFiltAttr::IDC_KIND_LABEL), Qt::LeftButton);
        EXPECT_EQ(checks(p->KindList()), std::vector<int>(20, 1));
        QTest::mouseClick(tvui::GetDlgItem(p, CPagFiltAttr::IDC_KIND_LABEL), Qt::LeftButton);
        kindsAfterLabel = checks(p->KindList());
        clickBox(p->KindList(), 7);  // dimensions
        clickBox(p->KindList(), 8);  // pointers
        clickBox(p->ColorList(), 17); // colour 10
        clickBox(p->ColorList(), 9);  // colour 257
        clickBox(p->PenList(), 7);
        clickBox(p->LTypeList(), 15);
        // Extended selection: a box of a selected row sets every selected row.
        auto* pens = p->PenList();
        QTest::mouseClick(pens->viewport(), Qt::LeftButton, {}, pens->visualItemRect(pens->item(1)).center());
        QTest::mouseClick(pens->viewport(), Qt::LeftButton, Qt::ShiftModifier, pens->visualItemRect(pens->item(3)).center());
        clickBox(pens, 2);
        (void)s;
        return IDOK;
    });
    ASSERT_EQ(rc, IDOK);
    EXPECT_EQ(kindsAfterLabel, std::vector<int>(20, 0));
    for (int k = 0; k < F::kKindCn; ++k)
        EXPECT_EQ(record().m_byKind[k], (k >= F::K_DIM0 && k <= F::K_MARKER) ? 1 : 0) << k;
    for (int c = 0; c < F::kColorCn; ++c) EXPECT_EQ(record().m_byColor[c], (c == 9 || c == 256) ? 1 : 0) << c;
    EXPECT_EQ(std::vector<int>(std::begin(record().m_byPen), std::end(record().m_byPen)),
              (std::vector<int>{0, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(record().m_byLType[15], 1);
    EXPECT_EQ(record().m_byLayerOn, 0);
    EXPECT_EQ(record().m_byGroupOn, 0);
    EXPECT_EQ(record().m_wGroup, 1);
}

// Without a drawing the sheet ends at once.
TEST_F(FilterSheet, NoDrawingCancelsAtOnce) {
    CDlgFilterSheet sheet(QStringLiteral("フィルタ"), nullptr, 0);
    sheet.ckSetDlgData(0, nullptr, 0, nullptr);
    int asked = 0;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest&) {
        ++asked;
        return IDOK;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(asked, 0);
}

// Without a modal-dialog handler the sheet runs its own loop until a button ends it; the
// window's close button and Escape cancel.
TEST_F(FilterSheet, OwnLoopEndsByItsButtons) {
    for (int button : {int(IDOK), int(IDCANCEL), 0, -1}) {
        CDlgFilterSheet sheet(QStringLiteral("フィルタ"), nullptr, 0);
        CDlgFilterSheet::sm_pcZlBase = base.get();
        sheet.ckSetDlgData(0, nullptr, 0, nullptr);
        QTimer::singleShot(0, &sheet, [&] {
            if (button == 0) {
                sheet.close();
                return;
            }
            if (button < 0) {
                QTest::keyClick(&sheet, Qt::Key_Escape);
                return;
            }
            auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(&sheet, button));
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(sheet.DoModal(), button == int(IDOK) ? IDOK : IDCANCEL) << button;
        EXPECT_FALSE(sheet.isVisible());
    }
}

// The sheet's buttons lie in slots of w/7, and a picture of it is kept.
TEST_F(FilterSheet, ButtonSlotsAndPicture) {
    addLine(9);
    CZlLine* guide = addLine(12, 2, 3, 4, 0x0002);
    addLine(200);
    record().ckInitSel();
    std::fill(std::begin(record().m_byKind), std::begin(record().m_byKind) + 10, BYTE(1));
    record().m_byColor[0] = record().m_byColor[199] = 1;
    run(guide, [&](CDlgFilterSheet* s, CPagFiltAttr*) {
        const int w = s->width(), slot = w / 7, gap = slot / 7;
        const std::pair<int, int> places[] = {{CDlgFilterSheet::IDC_ONALL, 0}, {CDlgFilterSheet::IDC_OFFALL, 1},
                                             {IDOK, 3}, {IDCANCEL, 4}, {IDHELP, 5}};
        for (auto [bid, k] : places) {
            QWidget* b = tvui::GetDlgItem(s, bid);
            EXPECT_TRUE(b && b->isVisible()) << bid;
            if (!b) continue;
            EXPECT_EQ(b->x(), gap + k * (slot + gap)) << bid;
            EXPECT_EQ(b->width(), slot) << bid;
        }
        const QImage image = s->grab().toImage();
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("filter_sheet.png")), "PNG"));
        return IDCANCEL;
    });
}

// The check box of a row as drawn on the screen: the pixels of its box part that differ from the
// row's background, cut to their bounding box.
QImage checkGlyph(tvfilt::CFiltCheckList* list, int row) {
    list->scrollToItem(list->item(row));
    const QImage shot = list->viewport()->grab().toImage();
    const QRect r = list->visualItemRect(list->item(row));
    const QRect part(r.left(), r.top(), list->CheckBoxWidth(), r.height());
    const QColor back = shot.pixelColor(part.topLeft());
    QRect box;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (shot.pixelColor(x, y) != back) box |= QRect(x, y, 1, 1);
    return box.isEmpty() ? QImage() : shot.copy(box);
}

// The colour and line-type lists draw the items themselves; their check boxes look like those of
// the other two lists, checked and unchecked.
TEST_F(FilterSheet, EveryListDrawsTheSameCheckBoxes) {
    CZlLine* guide = addLine(9);
    record().ckInitSel();
    std::fill(std::begin(record().m_byKind), std::begin(record().m_byKind) + 10, BYTE(1));
    record().m_byColor[2] = record().m_byPen[2] = record().m_byLType[2] = 1;
    record().m_iKindOn = record().m_iColorOn = record().m_iPenOn = record().m_iLTypeOn = 1;
    auto compare = [](CDlgFilterSheet* s, CPagFiltAttr* p) {
        for (auto* l : {p->KindList(), p->ColorList(), p->PenList(), p->LTypeList()}) {
            l->clearSelection();
            l->setCurrentItem(nullptr);
        }
        const int checkedPenRow = 2;
        ASSERT_EQ(p->PenList()->GetCheck(checkedPenRow), 1);
        ASSERT_EQ(p->PenList()->GetCheck(5), 0);
        const QImage on = checkGlyph(p->PenList(), checkedPenRow), off = checkGlyph(p->PenList(), 5);
        ASSERT_FALSE(on.isNull());
        ASSERT_FALSE(off.isNull());
        for (tvfilt::CFiltCheckList* l : {p->KindList(), p->ColorList(), p->LTypeList()}) {
            SCOPED_TRACE(tvui::GetDlgCtrlID(l));
            int checkedRow = -1, clearRow = -1;
            for (int i = 0; i < l->GetCount(); ++i) {
                if (l->GetCheck(i) == 1 && checkedRow < 0) checkedRow = i;
                if (l->GetCheck(i) == 0 && clearRow < 0 && i > 3) clearRow = i;
            }
            ASSERT_GE(checkedRow, 0);
            ASSERT_GE(clearRow, 0);
            EXPECT_TRUE(checkGlyph(l, checkedRow) == on) << "checked box of row " << checkedRow;
            EXPECT_TRUE(checkGlyph(l, clearRow) == off) << "empty box of row " << clearRow;
        }
        EXPECT_TRUE(s->grab().toImage().save(tvtest::artifactPath(QStringLiteral("filter_sheet_checks.png")), "PNG"));
    };
    run(guide, [&](CDlgFilterSheet* s, CPagFiltAttr* p) {
        compare(s, p);
        return IDCANCEL;
    });
}

} // namespace filtdlgtest
