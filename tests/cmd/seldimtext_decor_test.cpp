// The dimension modify command's value texts: the decoration lists and codes, the stripping of
// decorations, the decorated values composed on dimensions of a drawing, the decoration
// handler on dimensions selected in the view (saved texts, undo steps), and the value, leader
// and style dialogs answered by the test.

#include "selmod_support.h"

#include "cmd/ops/dim/op_dim_text.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "platform/dialogs.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/dimedit_support.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/dim_value_dialog.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_edit.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

const QChar kOpen(dimtext::kBoxOpen), kClose(dimtext::kBoxClose);

void setUserDecor(CZlDef& def, int n, const QString& name, const QString& prefix, const QString& suffix) {
    ZlDefDimValTx* t = def.ckGetDefDimValTx();
    const QString cols[3] = {name, prefix, suffix};
    for (int k = 0; k < 3; ++k) {
        std::fill(std::begin(t->m_szTx[k][n]), std::end(t->m_szTx[k][n]), u'\0');
        std::copy(cols[k].utf16(), cols[k].utf16() + cols[k].size(), t->m_szTx[k][n]);
    }
}

// The command with its attribute apply counted; the value text apply writes the dialog's text
// to the selection as the command's apply does.
class TextSelDim : public CKOpSelDim {
public:
    BOOL ckApplySelAttr(int arg) override {
        applied.push_back(arg);
        if (arg != 0) return 1;
        const QString& text = ckGetEditedValueText(0);
        const QString& second = ckGetEditedValueText(1);
        return ckThisEntGrp()->ckCmdChxCZlDimValue(&text, 0, 0.0, 0, second.isEmpty() ? nullptr : &second);
    }
    std::vector<int> applied;
};

// Answers the next modal dialogs of type D with body.
template <class D>
class Answer {
public:
    explicit Answer(std::function<int(D&)> body) : m_body(std::move(body)) {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<D*>(r.dialog);
            if (!d) return int(IDCANCEL);
            ++shown;
            return m_body(*d);
        });
    }
    ~Answer() { plat::setModalDialogHandler(std::move(m_previous)); }
    int shown = 0;

private:
    std::function<int(D&)> m_body;
    plat::ModalDialogHandler m_previous;
};

class SelDimText : public selmodtest::SelModTest {
protected:
    void TearDown() override {
        if (base()) {
            for (int n = 0; n < dimtext::kUserSymbolMax; ++n) setUserDecor(*base()->thisDef(), n, {}, {}, {});
            base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
        }
        ckDimExMap() = _CZlDimExMap();
        ckStyleAttrMap() = _CZlEntAttrMAP();
        SelModTest::TearDown();
    }
    // A linear dimension measuring len along x at height y, line 10 above; text as given (the
    // automatic value when empty).
    CZlDiml* addDim(double len, double y = 0.0, const QString& text = {}, bool fixed = false) {
        CZlDiml* d = dimedittest::addDiml(*group(), len, text, 1, fixed, false, y);
        if (text.isEmpty()) d->m_strAttr.m_str = d->ckGetDimnAutoValueStr(group(), 0);
        d->ckClearValPost(0);
        return d;
    }
    // The dimensions clicked on their lines in the view (Shift adds the later ones), then the
    // command started on that selection.
    TextSelDim* selectDims(std::initializer_list<tagDVT2D> points) {
        bool firstClick = true;
        for (const tagDVT2D& p : points) {
            clickSelect(p, firstClick ? Qt::KeyboardModifiers{} : Qt::ShiftModifier);
            firstClick = false;
        }
        EXPECT_EQ(group()->ckGetSelCn(), int(points.size()));
        auto* op = start(new TextSelDim, ID_SELECT);
        spin(0);
        return op;
    }
    QString textOf(int i) const { return dimedittest::textAt(*group(), i); }
    // Undo steps of the history: knots that are no child of another.
    int undoSteps() const {
        int n = 0;
        for (const auto& k : dimedittest::knotsOf(*base())) n += k.second ? 0 : 1;
        return n;
    }
    // The knots of the last step: its type and its children's.
    std::vector<int> lastStepTypes() const {
        std::vector<int> out;
        for (const auto& k : dimedittest::knotsOf(*base())) {
            if (!k.second) out.clear();
            out.push_back(k.first);
        }
        return out;
    }
};

TEST(SelDimDecorLists, ListsCodesAndUserEntries) {
    CZlDef def;
    setUserDecor(def, 0, u"深さ"_s, u"↧"_s, u""_s);
    setUserDecor(def, 1, u"個数"_s, u""_s, u"(4x)"_s);
    struct Row {
        int kind, size, firstUser;
        std::vector<std::pair<int, int>> codes; // index, code
    };
    const Row rows[] = {
        {0, 18, 16, {{0, -1}, {1, 0}, {2, 16}, {3, 32}, {4, 1}, {8, 34}, {12, 10}, {13, 36}, {15, 6}, {16, 2048}, {17, 2049}, {18, 0}}},
        {6, 18, 16, {{7, 9}, {9, 7}}},
        {12, 12, 10, {{4, 18}, {5, 2}, {8, 34}, {9, 7}, {10, 2048}, {12, 0}}},
        {20, 12, 10, {{4, 20}, {5, 4}, {8, 36}, {11, 2049}}},
        {14, 6, 4, {{0, -1}, {3, 32}, {4, 2048}, {5, 2049}, {6, 0}, {-1, 0}}},
        {8, 6, 4, {{1, 0}, {4, 2048}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        const auto list = CKOpSelDim::ckDecorList(r.kind, &def);
        EXPECT_EQ(int(list.size()), r.size);
        EXPECT_EQ(CKOpSelDim::ckFirstUserDecorOf(r.kind), r.firstUser);
        EXPECT_EQ(list[0].name, u"現行のまま"_s);
        EXPECT_EQ(list[0].bitmap, 9214u);
        EXPECT_EQ(list[size_t(r.firstUser)].name, u"深さ"_s);
        EXPECT_EQ(list[size_t(r.firstUser)].bitmap, 9227u);
        for (const auto& [index, code] : r.codes) {
            EXPECT_EQ(CKOpSelDim::ckDecorCodeOf(r.kind, index, &def), code) << "index " << index;
            if (index >= 0 && index < r.size) {
                EXPECT_EQ(list[size_t(index)].code, code) << "index " << index;
            }
        }
    }
    // The user entries end at the first empty name.
    setUserDecor(def, 1, {}, {}, {});
    setUserDecor(def, 2, u"後"_s, {}, {});
    EXPECT_EQ(CKOpSelDim::ckDecorList(0, &def).size(), 17u);
    EXPECT_EQ(CKOpSelDim::ckDecorCodeOf(0, 17, &def), 0);
    EXPECT_EQ(CKOpSelDim::ckDecorList(0, nullptr).size(), 16u);
}

TEST(SelDimDecorStrip, TableOfTexts) {
    const struct {
        QString in, out;
    } rows[] = {
        {u"(R12.5)"_s, u"12.5"_s},
        {u"（Ｒ12.5）"_s, u"12.5"_s},
        {u"((12.5))"_s, u"12.5"_s},
        {u"Rint12"_s, u"12"_s},
        {u"Ｒｉｎｔ12"_s, u"12"_s},
        {u"φint12"_s, u"12"_s},
        {u"SR3"_s, u"3"_s},
        {u"Sφ3"_s, u"3"_s},
        {u"□5"_s, u"5"_s},
        {u"int5"_s, u"5"_s},
        // Each prefix once, in the order of the list: "R" after "SR", "φ" after "Sφ".
        {u"SRR5"_s, u"5"_s},
        {u"RR5"_s, u"R5"_s},
        {u"φ"_s + kOpen + u"12.5"_s + kClose, u"12.5"_s},
        {kOpen + u"12.5"_s, u"12.5"_s},
        {u"12.5"_s + kClose, u"12.5"_s + kClose},
        {u"(φ12)x"_s, u"12)x"_s},
        {u""_s, u""_s},
        {u"()"_s, u""_s},
    };
    for (const auto& r : rows) {
        QString t = r.in;
        _kStripDimDecor(t);
        EXPECT_EQ(t, r.out) << r.in.toStdString();
    }
}

TEST(SelDimDecorCompose, CodesOnALinearDimension) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CZlDiml* d = dimedittest::addDiml(g, 12.5, u"12.5"_s, 1);
    CZlDef def;
    setUserDecor(def, 0, u"深さ"_s, u"↧"_s, u"深"_s);
    const QString tol = QChar(dimtext::kTolOpen) + u"+0.1"_s + QChar(dimtext::kTolClose);
    const struct {
        int code;
        bool full;
        QString source, out;
    } rows[] = {
        {0, false, u"(R12.5)"_s, u"12.5"_s},
        {0, false, u"φ"_s + kOpen + u"12.5±0.1"_s + kClose, u"12.5±0.1"_s},
        {0, false, u"φ"_s + kOpen + u"12.5"_s + tol + kClose, u"12.5"_s + tol},
        {2, false, u"12.5"_s, u"R12.5"_s},
        {2, true, u"12.5"_s, u"Ｒ12.5"_s},
        {8, false, u"12.5"_s, u"φint12.5"_s},
        {9, false, u"12.5"_s, u"(R)"_s},
        {9, true, u"12.5"_s, u"（Ｒ）"_s},
        {10, true, u"12.5"_s, u"（φ）"_s},
        {16, false, u"(12.5)"_s, kOpen + u"12.5"_s + kClose},
        {18, false, u"12.5"_s, u"R"_s + kOpen + u"12.5"_s + kClose},
        {20, false, u"12.5±0.1"_s, u"φ"_s + kOpen + u"12.5±0.1"_s + kClose},
        {32, false, u"R12.5"_s, u"(12.5)"_s},
        {32, true, u"R12.5"_s, u"（12.5）"_s},
        {34, false, u"12.5"_s, u"(R12.5)"_s},
        {34, true, u"12.5"_s, u"（Ｒ12.5）"_s},
        {36, false, u"(R12.5)"_s, u"(φ12.5)"_s},
        {2048, false, u"R12.5"_s, u"↧12.5深"_s},
        // No automatic value in the text: the dimension's automatic text is decorated.
        {2, false, u"about"_s, u"R12.5"_s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.source.toStdString() + " code " + std::to_string(r.code));
        QString out;
        EXPECT_EQ(CKOpSelDim::ckComposeDecorated(&g, d, r.code, r.full, &def, r.source, out), 1);
        EXPECT_EQ(out, r.out);
    }
    // "Keep as it is" and a value that occurs twice give nothing.
    QString out = u"x"_s;
    EXPECT_EQ(CKOpSelDim::ckComposeDecorated(&g, d, -1, false, &def, u"12.5"_s, out), 0);
    EXPECT_TRUE(out.isEmpty());
    for (const QString& twice : {u"12.5 12.5"_s, u"(12.5)=12.5"_s, u"12.5±0.1 12.5"_s})
        EXPECT_EQ(CKOpSelDim::ckComposeDecorated(&g, d, 34, false, &def, twice, out), 0) << twice.toStdString();
}

TEST(SelDimDecorCompose, ScalesOfTheValue) {
    // The value found and decorated from a thousandth to ten million.
    for (double len : {1e-3, 1.0, 12.5, 1e4, 1e7}) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlDiml* d = dimedittest::addDiml(g, len, QString(), 3);
        const QString value = d->ckGetDimnAutoValueStr(&g, 0);
        SCOPED_TRACE(value.toStdString());
        QString out;
        ASSERT_EQ(CKOpSelDim::ckComposeDecorated(&g, d, 34, false, nullptr, u"φ"_s + value, out), 1);
        EXPECT_EQ(out, u"(R"_s + value + u")"_s);
        ASSERT_EQ(CKOpSelDim::ckComposeDecorated(&g, d, 0, false, nullptr, out, out), 1);
        EXPECT_EQ(out, value);
    }
}

TEST_F(SelDimText, DecorationOnOneDimensionAndTheFullWidthSwitch) {
    addDim(12.5);
    TextSelDim* op = selectDims({{6.0, 10.0}});
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->ckGetUserDecorIndex(), 16);
    const int steps = undoSteps();
    op->ckOnDecorIndex(8); // "半径は他の寸法から求まる(数値有り)", code 34
    EXPECT_EQ(op->ckGetDecorCode(), 34);
    EXPECT_EQ(textOf(0), u"(R12.5)"_s);
    EXPECT_EQ(dimedittest::fixedAt(*group(), 0), 0);
    spin(20);
    {
        // The dimension and its value, enlarged.
        const QRect around = QRect(toView({-4.0, 16.0}), toView({17.0, -2.0})).normalized();
        EXPECT_TRUE(view->grab(around).scaled(around.size() * 8).save(tvtest::artifactPath(u"seldimtext_decorated.png"_s)));
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastStepTypes().front(), 74);
    EXPECT_TRUE(modified());
    // Another decoration starts again from the kept text.
    op->ckOnDecorIndex(4); // "正方形の辺"
    EXPECT_EQ(textOf(0), u"□12.5"_s);
    EXPECT_EQ(op->ckGetDecorText(), u"12.5"_s);
    // Full-width forms with the conversion switch.
    base()->ckGetCZlEnv()->kSetEnvAntDosCv(1);
    op->ckOnDecorIndex(8);
    EXPECT_EQ(textOf(0), u"（Ｒ12.5）"_s);
    // "現行のまま" writes the kept text back; one undo step per choice.
    op->ckOnDecorIndex(0);
    EXPECT_EQ(textOf(0), u"12.5"_s);
    EXPECT_EQ(undoSteps(), steps + 4);
    ASSERT_TRUE(dimedittest::undo(*base()));
    EXPECT_EQ(textOf(0), u"（Ｒ12.5）"_s);
    ASSERT_TRUE(dimedittest::redo(*base()));
    EXPECT_EQ(textOf(0), u"12.5"_s);
}

TEST_F(SelDimText, NormalKeepsTheValueWithItsTolerance) {
    // The tolerance as the value dialog writes it, and a plain one after "±".
    DimTolerance t;
    t.upper = u"+0.1"_s;
    t.lower = u"-0.2"_s;
    t.markUpper = t.markLower = true;
    const QString tol = _kComposeDimTolerance(t, false);
    ASSERT_FALSE(tol.isEmpty());
    for (const QString& tail : {tol, u"±0.1"_s}) {
        SCOPED_TRACE(tail.toStdString());
        resetSelection();
        const int i = entityCount();
        addDim(12.5, 40.0 * i, u"φ"_s + kOpen + u"12.5"_s + tail + kClose, true);
        TextSelDim* op = selectDims({{6.0, 40.0 * i + 10.0}});
        op->ckOnDecorIndex(1); // "通常"
        EXPECT_EQ(op->ckGetDecorCode(), 0);
        QString out;
        EXPECT_EQ(op->ckMakeDecoratedValue(out, nullptr), 1);
        EXPECT_EQ(out, u"12.5"_s + tail);
        EXPECT_EQ(textOf(i), u"12.5"_s + tail);
    }
}

TEST_F(SelDimText, SavedTextsComeBackForSeveralDimensions) {
    addDim(12.5, 0.0);
    addDim(20.0, 40.0, u"L=20.0"_s);
    TextSelDim* op = selectDims({{6.0, 10.0}, {10.0, 50.0}});
    EXPECT_EQ(op->ckGetUserDecorIndex(), -1);
    const int steps = undoSteps();
    // "現行のまま" with nothing saved does nothing.
    op->ckOnDecorIndex(0);
    EXPECT_EQ(undoSteps(), steps);
    op->ckOnDecorIndex(3); // "参考寸法"
    EXPECT_EQ(textOf(0), u"(12.5)"_s);
    EXPECT_EQ(textOf(1), u"(20.0)"_s);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(op->ckGetSavedValueTexts(), (QStringList{u"12.5"_s, u"L=20.0"_s}));
    // A second decoration keeps the first saved texts.
    op->ckOnDecorIndex(2); // "正確な値"
    EXPECT_EQ(textOf(0), kOpen + u"12.5"_s + kClose);
    EXPECT_EQ(op->ckGetSavedValueTexts(), (QStringList{u"12.5"_s, u"L=20.0"_s}));
    op->ckOnDecorIndex(0);
    EXPECT_EQ(textOf(0), u"12.5"_s);
    EXPECT_EQ(textOf(1), u"L=20.0"_s);
    EXPECT_EQ(undoSteps(), steps + 3);
}

TEST_F(SelDimText, AValueTwiceInTheTextIsLeftAlone) {
    addDim(12.5, 0.0, u"12.5 (12.5)"_s, true);
    TextSelDim* op = selectDims({{6.0, 10.0}});
    const int steps = undoSteps();
    for (int index : {1, 2, 3, 5, 8}) {
        op->ckOnDecorIndex(index);
        EXPECT_EQ(textOf(0), u"12.5 (12.5)"_s) << index;
    }
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dimedittest::fixedAt(*group(), 0), 1);
}

TEST_F(SelDimText, UserDecorationFromTheDefaults) {
    setUserDecor(*base()->thisDef(), 0, u"深さ"_s, u"↧"_s, u" 深"_s);
    addDim(12.5);
    TextSelDim* op = selectDims({{6.0, 10.0}});
    op->ckOnDecorIndex(op->ckGetUserDecorIndex());
    EXPECT_EQ(op->ckGetDecorCode(), 2048);
    EXPECT_EQ(textOf(0), u"↧12.5 深"_s);
    // With the entity bar off there is no user entry.
    CKOpSelK::s_nBarPage = 0;
    EXPECT_EQ(op->ckGetUserDecorIndex(), -1);
    CKOpSelK::s_nBarPage = 1;
}

TEST_F(SelDimText, ValueDialogAppliesWhatChanged) {
    addDim(12.5);
    TextSelDim* op = selectDims({{6.0, 10.0}});
    ASSERT_NE(op->ckGetValueText(0), nullptr);
    EXPECT_EQ(*op->ckGetValueText(0), u"12.5"_s);
    QString offered;
    {
        // Cancel: nothing.
        Answer<CDlgDimValue> a([&](CDlgDimValue& d) {
            offered = d.m_strAutoValue;
            return int(IDCANCEL);
        });
        EXPECT_EQ(op->ckEditValueText(0), 0);
        EXPECT_EQ(a.shown, 1);
    }
    EXPECT_EQ(offered, u"12.5"_s);
    EXPECT_TRUE(op->applied.empty());
    const int steps = undoSteps();
    op->ckOnDecorIndex(8);
    EXPECT_EQ(textOf(0), u"(R12.5)"_s);
    {
        // A typed text: applied at once, the decoration reset.
        Answer<CDlgDimValue> a([&](CDlgDimValue& d) {
            auto* edit = dynamic_cast<QLineEdit*>(d.GetDlgItem(CDlgDimValue::IDC_VALUE));
            if (!edit) return int(IDCANCEL);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, u"L=12.5"_s);
            return int(IDOK);
        });
        EXPECT_EQ(op->ckEditValueText(0) & 1, 1);
    }
    EXPECT_EQ(op->applied.front(), 0);
    EXPECT_EQ(textOf(0), u"L=12.5"_s);
    EXPECT_EQ(op->ckGetDecorIndex(), 0);
    EXPECT_TRUE(op->ckGetDecorText().isEmpty());
    EXPECT_EQ(undoSteps(), steps + 2);
    // Keep: the text is taken, nothing applied.
    op->applied.clear();
    {
        Answer<CDlgDimValue> a([&](CDlgDimValue& d) {
            auto* edit = dynamic_cast<QLineEdit*>(d.GetDlgItem(CDlgDimValue::IDC_VALUE));
            if (!edit) return int(IDCANCEL);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, u"12.5"_s);
            return int(IDOK);
        });
        EXPECT_EQ(op->ckEditValueText(1) & 1, 1);
    }
    EXPECT_TRUE(op->applied.empty());
    EXPECT_EQ(op->ckGetEditedValueText(0), u"12.5"_s);
    EXPECT_EQ(textOf(0), u"L=12.5"_s);
    // The value-as-text switch: the attributes change, the record and map carry it.
    op->applied.clear();
    {
        Answer<CDlgDimValue> a([&](CDlgDimValue& d) {
            auto* combo = dynamic_cast<QComboBox*>(d.GetDlgItem(CDlgDimValue::IDC_AS_TEXT));
            if (!combo) return int(IDCANCEL);
            if (combo->count() < 2) return int(IDCANCEL);
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            return int(IDOK);
        });
        EXPECT_EQ(op->ckEditValueText(0) & 2, 2);
    }
    EXPECT_EQ(op->ckGetTextMode(), 1);
    EXPECT_EQ(ckDimExMap().m_by[27] & 1, 1);
    EXPECT_NE(std::find(op->applied.begin(), op->applied.end(), 1), op->applied.end());
}

// Types text into the dialog's control id, replacing what it holds.
bool typeIntoDialog(QWidget* dialog, int id, const QString& text) {
    auto* d = dynamic_cast<CqnDialogAw*>(dialog);
    QWidget* w = d ? d->GetDlgItem(UINT(id)) : nullptr;
    if (!w) return false;
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
    return true;
}

TEST_F(SelDimText, CoordinateDialogs) {
    CZlDim* lead = tvtest::dimKindAt(group(), 24, 1.0); // kind 26: a leader text
    group()->ckInc(lead, 1, 0, nullptr);
    lead->m_strAttr.m_str = u"P1"_s;
    TextSelDim* op = selectDims({{20.0, 10.0}});
    {
        Answer<CDlgTxLead> a([](CDlgTxLead& d) { return typeIntoDialog(&d, CDlgTxLead::IDC_EDIT_STR, u"P2"_s) ? int(IDOK) : int(IDCANCEL); });
        EXPECT_EQ(op->ckEditCoordValue(0), 1);
        EXPECT_EQ(a.shown, 1);
    }
    EXPECT_EQ(op->applied, std::vector<int>{0});
    EXPECT_EQ(textOf(0), u"P2"_s);
    EXPECT_EQ(op->ckGetTextMode(), 1);
    EXPECT_EQ(ckDimExMap().m_by[27] & 1, 1);
    // The same text again: nothing.
    {
        Answer<CDlgTxLead> a([](CDlgTxLead&) { return int(IDOK); });
        EXPECT_EQ(op->ckEditCoordValue(0), 0);
    }
    EXPECT_EQ(op->applied.size(), 1u);

    // Kind 25: both texts, the second changed.
    resetSelection();
    CZlDim* xy = tvtest::dimKindAt(group(), 23, 1.0, {0.0, -80.0});
    group()->ckInc(xy, 1, 0, nullptr);
    selectWindow({-10.0, -95.0}, {90.0, -20.0});
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    auto* op2 = start(new TextSelDim, ID_SELECT);
    spin(0);
    ASSERT_NE(op2->ckGetValueText(1), nullptr);
    const QString x = *op2->ckGetValueText(0);
    {
        Answer<CDlgDimzValue> a([](CDlgDimzValue& d) {
            return typeIntoDialog(&d, CDlgDimzValue::IDC_VALUE_Y, u"Y=35"_s) ? int(IDOK) : int(IDCANCEL);
        });
        EXPECT_EQ(op2->ckEditCoordValue(0) & 2, 2);
        EXPECT_EQ(a.shown, 1);
    }
    ASSERT_FALSE(op2->applied.empty());
    EXPECT_EQ(op2->applied.front(), 0);
    EXPECT_EQ(op2->ckGetEditedValueText(1), u"Y=35"_s);
    EXPECT_EQ(op2->ckGetEditedValueText(0), x);
    // A cancelled dialog leaves everything.
    op2->applied.clear();
    {
        Answer<CDlgDimzValue> a([](CDlgDimzValue&) { return int(IDCANCEL); });
        EXPECT_EQ(op2->ckEditCoordValue(0), 0);
    }
    EXPECT_TRUE(op2->applied.empty());
    // A linear dimension has no coordinate dialog.
    resetSelection();
    addDim(12.5, 100.0);
    TextSelDim* op3 = selectDims({{6.0, 110.0}});
    EXPECT_EQ(op3->ckEditCoordValue(0), 0);
    EXPECT_EQ(op3->ckGetValueText(1), nullptr);
}

TEST_F(SelDimText, CancelledStyleDialogChangesNothing) {
    addDim(12.5);
    TextSelDim* op = selectDims({{6.0, 10.0}});
    const int steps = undoSteps();
    CZlDim* d = dimedittest::dimAt(*group(), 0);
    const CZlDimAttr before = d->m_dimAttr;
    int openDuring = -1;
    {
        Answer<CPdlgStyDim> a([&](CPdlgStyDim& dlg) {
            openDuring = op->ckIsStyleDialogOpen();
            // Changes made in the dialog go with the cancel.
            if (auto* edit = dynamic_cast<QLineEdit*>(dlg.GetDlgItem(CPdlgStyDim::IDC_DECIMALS))) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, u"3"_s);
            }
            return int(IDCANCEL);
        });
        EXPECT_FALSE(op->ckOnDimStyleDialog());
        EXPECT_EQ(a.shown, 1);
    }
    EXPECT_EQ(openDuring, 1);
    EXPECT_EQ(op->ckIsStyleDialogOpen(), 0);
    EXPECT_TRUE(op->applied.empty());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(std::memcmp(&before, &d->m_dimAttr, sizeof before), 0);
    EXPECT_EQ(textOf(0), u"12.5"_s);
    EXPECT_FALSE(modified());
    // OK applies the attributes.
    {
        Answer<CPdlgStyDim> a([](CPdlgStyDim&) { return int(IDOK); });
        EXPECT_TRUE(op->ckOnDimStyleDialog());
    }
    EXPECT_EQ(op->applied, std::vector<int>{1});
}

} // namespace

namespace {

TEST(SelDimValueTextWithoutGroup, GripKeepsTheTypedText) {
    // The grip recomputes a dimension without its group: a text the automatic-value test
    // cannot judge then stays as it is.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (const QString& text : {u"12.5±0.1"_s, u"φ12.5 typ."_s}) {
        CZlDiml* d = dimedittest::addDiml(g, 12.5, text, 1, false);
        d->ckClearValPost(0);
        d->coInvalidate();
        d->ckGripVt();
        EXPECT_EQ(d->m_strAttr.m_str, text);
        // With the group the text is judged as before.
        QString shown;
        d->ckCalDimnValueStr(&g, &shown, 0);
        EXPECT_EQ(d->m_strAttr.m_str, text);
    }
}

} // namespace
