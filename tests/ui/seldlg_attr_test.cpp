// The attribute filter dialog on a filter record: loading the lists and switches, OK writing
// the record, refusals with their messages, the symbol-only and offset restrictions and the
// guide rows of one entity, driven by clicks and typing on its controls.

#include "seldlg_support.h"

#include "db/core/filter_state.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sel_attr_dialog.h"
#include "ui/kit/check_list.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The lambda's return value is the button id the dialog is asked to end with, while the int handed
// back is the result it really ended with. Tests compare that result, as a dialog may answer
// differently from what was asked.
int runAttrDlg(CPdlgSelAttr& dialog, const std::function<int(CPdlgSelAttr&)>& inside) {
    return seldlgtest::runDialog<CPdlgSelAttr>(dialog, inside);
}

// The click lands 6 pixels from the left edge at half height, so on a check box it hits the box
// and not the empty space beside a short label. A missing control fails the ASSERT, which leaves
// just this helper: the calling lambda goes on.
void clickAttr(CPdlgSelAttr& d, int id) {
    QWidget* w = d.GetDlgItem(id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
    QApplication::processEvents();
}

// Works through key events, as a user would. Select all plus Delete removes the loaded text first,
// so an empty text still has an effect: it leaves the field empty, which the missing-layer case
// relies on.
void typeAttr(CPdlgSelAttr& d, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Rows come back in ascending order with non-zero checks counted as checked, so comparing with a
// literal list proves both the rows that are on and that no others are.
std::vector<int> checkedRows(CCheckListBox* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetCheck(i)) rows.push_back(i);
    return rows;
}

// The highlight is independent of the check mark, so it is read from the item's selection and not
// through GetCheck.
std::vector<int> selectedRows(CCheckListBox* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Every stored byte of the record, field by field.
std::vector<int> recordBytes(const _CZlFilterECPLLG& f) {
    // Copying field by field keeps padding out of the comparison, and widening to int makes a
    // mismatch print as numbers. A field added to the record must be added here too, or the
    // "unchanged" tests will not notice a write to it.
    std::vector<int> out{f.m_iKindOn, f.m_iColorOn, f.m_iPenOn, f.m_iLTypeOn};
    out.insert(out.end(), std::begin(f.m_byKind), std::end(f.m_byKind));
    for (BYTE b : {f.m_byCLine, f.m_byRes1, f.m_byMarkup, f.m_byBlanked, f.m_byLayerOn, f.m_byGroupOn, f.m_bySymbSub,
                   f.m_byRes2})
        out.push_back(b);
    out.insert(out.end(), std::begin(f.m_byLayer), std::end(f.m_byLayer));
    out.push_back(f.m_wGroup);
    out.insert(out.end(), std::begin(f.m_byColor), std::end(f.m_byColor));
    out.insert(out.end(), std::begin(f.m_byPen), std::end(f.m_byPen));
    out.insert(out.end(), std::begin(f.m_byLType), std::end(f.m_byLType));
    return out;
}

class SelAttrDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Circles, arcs and lines wanted; layers 1-3, 5 and 255; group 4; palette colours 2 and 10;
        // pen 3; line types 1 and 16.
        filter.ckInitSel();
        // These are entity type codes, not array positions, hence the mapping through
        // s_ckKindIndex. Three kinds are set, yet the list shows two checked rows, because a row
        // can stand for more than one kind.
        const int kinds[] = {1, 3, 4};
        for (int t : kinds) filter.m_byKind[_CZlFilterECPLLG::s_ckKindIndex(t)] = 1;
        // Layers count from 1 and the array from 0: layer 255 sits in entry 254. Colours, pens and
        // line types below are shifted the same way, so pen 3 is entry 2.
        for (int l : {1, 2, 3, 5, 255}) filter.m_byLayer[l - 1] = 1;
        filter.m_byLayerOn = 1;
        filter.m_byGroupOn = 1;
        // The record holds the group as a plain number, unlike the bit mask that ckSetSimilarGroup
        // takes.
        filter.m_wGroup = 4;
        filter.m_byColor[1] = filter.m_byColor[9] = 1;
        filter.m_byPen[2] = 1;
        filter.m_byLType[0] = filter.m_byLType[15] = 1;
        // The dialog gets a pointer to the fixture's record, so after the run the tests read the
        // outcome straight from filter.
        dialog.m_pFilter = &filter;
        // Palette colours 9 and 10 are used in the drawing.
        dialog.m_abColorUsed[8] = dialog.m_abColorUsed[9] = 1;
    }
    // Declared before the dialog so that it is destroyed after it; the dialog keeps a pointer to
    // this record.
    _CZlFilterECPLLG filter;
    CPdlgSelAttr dialog;
};

TEST_F(SelAttrDialogTest, LoadsTheRecordAndOkWritesItBackUnchanged) {
    const std::vector<int> before = recordBytes(filter);
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        EXPECT_EQ(d.GetKindList()->GetCount(), 20);
        EXPECT_EQ(checkedRows(d.GetKindList()), (std::vector<int>{1, 2}));
        // Rows: palette 1-8, extended 256-263, then the used 9 and 10.
        EXPECT_EQ(d.GetColorList()->GetCount(), 18);
        // Colour 2 is row 1 of the palette block. Colour 10 has a row just because it is marked as
        // used: 8 palette rows and 8 extended rows come first, so used colour 9 is row 16 and
        // colour 10 is row 17.
        EXPECT_EQ(checkedRows(d.GetColorList()), (std::vector<int>{1, 17}));
        // Translates a list row to an index into m_byColor. Row 8 is the first extended colour,
        // 256, so index 255; row 16 is colour 9, so index 8.
        EXPECT_EQ(d.ColorFlagOfRow(8), 255);
        EXPECT_EQ(d.ColorFlagOfRow(16), 8);
        EXPECT_EQ(checkedRows(d.GetPenList()), (std::vector<int>{2}));
        EXPECT_EQ(checkedRows(d.GetLTypeList()), (std::vector<int>{0, 15}));
        // The five single layer flags come back as text with neighbours folded into a range: 1, 2
        // and 3 become "1-3", while 5 and 255 stand alone.
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.GetDlgItem(CPdlgSelAttr::IDC_LAYER))->text(), QStringLiteral("1-3,5,255"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP))->text(), QStringLiteral("4"));
        EXPECT_TRUE(d.GetDlgItem(CPdlgSelAttr::IDC_LAYER)->isEnabled());
        // No guide entity was given (m_bHasSimilar is not set), so there is nothing to be similar
        // to.
        EXPECT_FALSE(d.GetDlgItem(CPdlgSelAttr::IDC_SIMILAR)->isEnabled());
        QApplication::processEvents();
        const QImage shot = d.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("sel_attr_dialog.png"))));
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(recordBytes(filter), before);
}

TEST_F(SelAttrDialogTest, CancelAfterEditsLeavesTheRecordByteIdentical) {
    const std::vector<int> before = recordBytes(filter);
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        // Both edits would change the record if they were written at once. The comparison after
        // the run shows that control changes stay in the dialog until OK.
        clickAttr(d, CPdlgSelAttr::IDC_ALLOFF);
        typeAttr(d, CPdlgSelAttr::IDC_LAYER, QStringLiteral("7"));
        return int(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(recordBytes(filter), before);
}

TEST_F(SelAttrDialogTest, RefusedOkKeepsTheDialogAndTheRecord) {
    // A group number outside 1-10 is an input error of its edit (its range), which refuses OK
    // without a further message; layer texts answer with their messages.
    struct Case {
        const char* group;
        const char* layer;
        UINT message; // 0: no message box
    };
    // Each case has one bad field and one good one, so the refusal has a single cause. 0 and 11
    // lie just outside the group range, and 256 is one above the highest layer.
    const Case cases[] = {{"0", "1", 0}, {"11", "1", 0}, {"3", "1 2", 2028}, {"3", "256", 2029}, {"3", "", 2031}};
    const std::vector<int> before = recordBytes(filter);
    for (const Case& c : cases) {
        // A new recorder for each case starts with an empty request list, so the count below
        // belongs to this case alone.
        tvtest::MessageBoxRecorder boxes;
        CPdlgSelAttr d2;
        d2.m_pFilter = &filter;
        // A refused OK leaves the dialog open, which the hook then ends as a cancel.
        const int result = runAttrDlg(d2, [&](CPdlgSelAttr& d) {
            typeAttr(d, CPdlgSelAttr::IDC_LAYER, QString::fromLatin1(c.layer));
            // setText bypasses any validator on the edit, so a number outside the range really
            // gets into the field and it is the OK handling that has to refuse it.
            qobject_cast<QLineEdit*>(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP))->setText(QString::fromLatin1(c.group));
            clickAttr(d, IDOK);
            return int(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL) << c.group << "/" << c.layer;
        // This has to be an ASSERT: the next line reads the first request and would index an empty
        // list if no box had come up.
        ASSERT_EQ(boxes.requests().size(), c.message ? 1u : 0u) << c.group << "/" << c.layer;
        if (c.message) EXPECT_EQ(boxes.requests()[0].messageId, c.message);
        EXPECT_EQ(recordBytes(filter), before);
    }
    // With the group switch off any number passes and is not written.
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        // The fixture starts with the group switch on, so this one click turns it off.
        clickAttr(d, CPdlgSelAttr::IDC_GROUP_ON);
        EXPECT_FALSE(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP)->isEnabled());
        typeAttr(d, CPdlgSelAttr::IDC_GROUP, QStringLiteral("11"));
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(filter.m_byGroupOn, 0);
    // The switch itself is stored as 0, but the number keeps its earlier value 4.
    EXPECT_EQ(filter.m_wGroup, 4);
}

TEST_F(SelAttrDialogTest, SymbolOnlyOffersTheSymbolRowAloneAndAllOnLeavesIt) {
    dialog.m_bSymbolOnly = 1;
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        // The record asks for rows 1 and 2, so the restriction replaces the loaded kind checks
        // instead of merely locking them.
        EXPECT_EQ(checkedRows(d.GetKindList()), std::vector<int>{CPdlgSelAttr::kSymbolRow});
        EXPECT_FALSE(d.GetKindList()->isEnabled());
        clickAttr(d, CPdlgSelAttr::IDC_ALLOFF);
        EXPECT_EQ(checkedRows(d.GetKindList()), std::vector<int>{CPdlgSelAttr::kSymbolRow});
        // The emptied pen list proves that the All OFF click arrived; without it the unchanged
        // kind list would prove nothing.
        EXPECT_TRUE(checkedRows(d.GetPenList()).empty());
        clickAttr(d, CPdlgSelAttr::IDC_ALLON);
        EXPECT_EQ(checkedRows(d.GetKindList()), std::vector<int>{CPdlgSelAttr::kSymbolRow});
        EXPECT_EQ(checkedRows(d.GetPenList()).size(), 8u);
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // OK also clears the circle, arc and line entries set by the fixture: the symbol entry is the
    // only kind left on.
    for (int k = 0; k < _CZlFilterECPLLG::kKindCn; ++k)
        EXPECT_EQ(filter.m_byKind[k], k == _CZlFilterECPLLG::K_SYMB ? 1 : 0) << k;
}

TEST_F(SelAttrDialogTest, OffsetKindsLetOnlyLinesCirclesAndEllipsesBeToggled) {
    dialog.m_bOffsetKinds = 1;
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        CCheckListBox* kinds = d.GetKindList();
        for (int row = 0; row < 20; ++row)
            EXPECT_EQ((kinds->item(row)->flags() & Qt::ItemIsEnabled) != 0, row >= 1 && row <= 3) << row;
        // A click on the check box of row 0 changes nothing; on row 3 it toggles.
        for (int row : {0, 3}) {
            // The item rectangle is in viewport coordinates, so the click goes to the viewport.
            // Half the check box width from the left edge hits the middle of the box.
            const QRect r = kinds->visualItemRect(kinds->item(row));
            QTest::mouseClick(kinds->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(r.left() + kinds->CheckBoxWidth() / 2, r.center().y()));
        }
        // The record gives rows 1 and 2; the click on row 0 is ignored because the item is
        // disabled, and the click on row 3 adds it.
        EXPECT_EQ(checkedRows(kinds), (std::vector<int>{1, 2, 3}));
        clickAttr(d, CPdlgSelAttr::IDC_ALLON);
        // All ON does not respect the restriction: it also checks the 17 rows that cannot be
        // clicked, and OK then writes every kind as wanted.
        EXPECT_EQ(checkedRows(kinds).size(), 20u);
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    for (int k = 0; k < _CZlFilterECPLLG::kKindCn; ++k) EXPECT_EQ(filter.m_byKind[k], 1) << k;
}

TEST_F(SelAttrDialogTest, GuideRowsStayHighlightedAndSelectSimilarChecksThem) {
    dialog.m_bHasSimilar = 1;
    dialog.m_nSimKind = 5;
    // Kind, colour, pen and line type guides are list rows, not values: colour row 16 is the used
    // colour 9, which OK stores in entry 8. A row of -1 means no guide in that list. The layer
    // guide is the layer number itself.
    dialog.m_nSimColor = 16;
    dialog.m_nSimPen = 6;
    dialog.m_nSimLType = -1;
    dialog.m_nSimLayer = 7;
    // The argument is a mask with one bit per group. 0x0030 has bits 4 and 5 set, and the lowest
    // one, bit 4, gives group 5.
    dialog.ckSetSimilarGroup(0x0030);
    EXPECT_EQ(dialog.m_nSimGroup, 5);
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        EXPECT_EQ(selectedRows(d.GetKindList()), std::vector<int>{5});
        EXPECT_EQ(selectedRows(d.GetColorList()), std::vector<int>{16});
        EXPECT_TRUE(selectedRows(d.GetLTypeList()).empty());
        // The guides override the layer text and group number shown.
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.GetDlgItem(CPdlgSelAttr::IDC_LAYER))->text(), QStringLiteral("7"));
        // A click on another colour row leaves the guide the only highlighted row.
        CCheckListBox* colours = d.GetColorList();
        const QRect r = colours->visualItemRect(colours->item(3));
        // Clicks near the right end of the row, clear of the check box, where a list would
        // normally move the selection to the clicked row.
        QTest::mouseClick(colours->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() - 4, r.center().y()));
        EXPECT_EQ(selectedRows(colours), std::vector<int>{16});
        // Switches the group off first, so that the checked state seen after the next click can
        // only come from the similar button.
        clickAttr(d, CPdlgSelAttr::IDC_GROUP_ON);
        clickAttr(d, CPdlgSelAttr::IDC_SIMILAR);
        EXPECT_TRUE(qobject_cast<QCheckBox*>(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP_ON))->isChecked());
        EXPECT_TRUE(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP)->isEnabled());
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(filter.m_byKind[_CZlFilterECPLLG::K_HOLE], 1);
    EXPECT_EQ(filter.m_byColor[8], 1);
    EXPECT_EQ(filter.m_byPen[6], 1);
    EXPECT_EQ(filter.m_byGroupOn, 1);
    EXPECT_EQ(filter.m_wGroup, 5);
    // Select similar replaces the layers instead of adding to them: 1-3, 5 and 255 from the
    // fixture are gone and 7 alone remains.
    for (int l = 1; l <= 255; ++l) EXPECT_EQ(filter.m_byLayer[l - 1], l == 7 ? 1 : 0) << l;
}

TEST_F(SelAttrDialogTest, AGuideInNoGroupShowsGroupZeroAndOkPassesWithTheSwitchOff) {
    filter.m_byGroupOn = 0;
    dialog.m_bHasSimilar = 1;
    dialog.m_nSimLayer = 9;
    // An empty mask gives group 0, a number that OK refuses while the group switch is on. With the
    // switch off it passes, and the stored 4 is left alone.
    dialog.ckSetSimilarGroup(0);
    const int result = runAttrDlg(dialog, [](CPdlgSelAttr& d) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP))->text(), QStringLiteral("0"));
        EXPECT_FALSE(d.GetDlgItem(CPdlgSelAttr::IDC_GROUP)->isEnabled());
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(filter.m_byGroupOn, 0);
    EXPECT_EQ(filter.m_wGroup, 4);
}

TEST_F(SelAttrDialogTest, DoubleClickTogglesARowAndKindChecksHaveTwoStates) {
    std::vector<int> kindStates;
    const int result = runAttrDlg(dialog, [&](CPdlgSelAttr& d) {
        // A double click on a row's text toggles its check (pen 3 is on in the record).
        CCheckListBox* pens = d.GetPenList();
        const QRect r = pens->visualItemRect(pens->item(2));
        // A point 20 pixels past the check box, so that the row's text is hit and not the box,
        // which has its own click handling.
        const QPoint text(r.left() + pens->CheckBoxWidth() + 20, r.center().y());
        // A real double click begins with a single click. That one must not toggle, or the two
        // toggles would cancel out and pen 3 would still be checked.
        QTest::mouseClick(pens->viewport(), Qt::LeftButton, Qt::NoModifier, text);
        QTest::mouseDClick(pens->viewport(), Qt::LeftButton, Qt::NoModifier, text);
        EXPECT_EQ(checkedRows(pens), std::vector<int>{});
        // Clicks on a kind's box go checked, unchecked: never a third state.
        CCheckListBox* kinds = d.GetKindList();
        const QRect k = kinds->visualItemRect(kinds->item(5));
        // Row 5 starts unchecked, so three clicks give 1, 0, 1. A three-state box would break this
        // pattern, and the odd count leaves the kind on for the check of the record.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(kinds->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(k.left() + kinds->CheckBoxWidth() / 2, k.center().y()));
            kindStates.push_back(kinds->GetCheck(5));
        }
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(kindStates, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(filter.m_byPen[2], 0);
    EXPECT_EQ(filter.m_byKind[_CZlFilterECPLLG::K_HOLE], 1);
}

TEST(SelAttrSimilarGroup, LowestSetBitNamesTheGroup) {
    // The group is the position of the lowest set bit plus one: 0x200 is bit 9, so group 10. The
    // top bit gives 32, so the function does not limit itself to the ten groups of the dialog, and
    // an empty mask gives 0.
    const std::pair<DWORD, int> cases[] = {{0, 0}, {1, 1}, {0x30, 5}, {0x200, 10}, {0x80000000u, 32}};
    for (const auto& [bits, group] : cases) {
        CPdlgSelAttr d;
        d.ckSetSimilarGroup(bits);
        EXPECT_EQ(d.m_nSimGroup, group) << bits;
    }
}

} // namespace
