// Text changes (50), entity replacement (51, 52) and annotation scale (78): actions, steps
// and their undo and redo.

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/edit/undo/cmd_str.h"
#include "db/edit/undo/cmd_toggle.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/atext.h"

#include <gtest/gtest.h>

#include <functional>

#include <QString>

#include <string>
#include <vector>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;

// A text entity keeps all its lines in one string, and this private-use character is what
// separates them. It counts as one UTF-16 unit, so lines({"A", "B"}) is three units long.
const QChar kBreak(0xE084);

// Empty parts keep their separator, so lines({"", "Y"}) gives a break followed by Y, not just Y.
// The mode tests depend on this to tell an empty first line from a missing one.
QString lines(std::initializer_list<const char*> l) {
    QStringList parts;
    for (const char* p : l) parts << QString::fromUtf8(p);
    return parts.join(kBreak);
}

CZlAText* text(const tagDVT2D& at, double h, const QString& s) {
    auto* t = new CZlAText(_CZlEntAttr(), at, texttest::strokeFont(h, h), s);
    t->m_wLayer = 1;
    return t;
}

// Line 0, texts 1 and 2, line 3, text 4, at size s; texts 1 and 4 selected.
void fillTextDrawing(CZlBase& db, double s) {
    // The tests address these entities by index, so the order of the ckInc calls matters. The
    // three text heights differ (0.1, 0.2 and 0.3 times s), and the annotation scale test repeats
    // the 0.2 * s of text 2 as its expected value.
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
    g.ckInc(text({s, 0}, 0.1 * s, lines({"A", "B"})), 1, 0, nullptr);
    g.ckInc(text({2 * s, 0}, 0.2 * s, lines({"C", "D", "E"})), 1, 0, nullptr);
    g.ckInc(tvtest::line(-s, 0, 0, -s), 1, 0, nullptr);
    g.ckInc(text({0, 3 * s}, 0.3 * s, QStringLiteral("F")), 1, 0, nullptr);
    g.ckIncSel(1);
    g.ckIncSel(4);
}

// Every entity gets an entry, with "-" for those without a string, so positions in the result
// equal entity indices and a step that moved a text to another index would show up.
std::vector<QString> textsOf(CZlEntGrp& g) {
    std::vector<QString> out;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        out.push_back(g.ckGetEntAt(i)->cvGetStr() ? *g.ckGetEntAt(i)->cvGetStr() : QStringLiteral("-"));
    return out;
}

// Mode 0 takes the new text whole. Mode 1 takes only its first line and keeps the entity's lines
// from the second on. Mode 2 is the reverse: the entity's first line stays and everything after it
// comes from the new text.
TEST(AttrText, ModesKeepTheEntitysLines) {
    struct Row {
        QString old, text;
        int mode;
        QString expected;
    };
    // The line counts need not match. With old text A, B and new text X, mode 2 gives just A,
    // because X has no second line to supply, while mode 1 gives X, B. With old text A and new
    // text X, Y, Z, mode 2 grows the entity to A, Y, Z.
    const Row rows[] = {
        {lines({"A", "B"}), lines({"X", "Y"}), 2, lines({"A", "Y"})},
        {lines({"A", "B"}), lines({"X", "Y"}), 1, lines({"X", "B"})},
        {lines({"A", "B"}), lines({"X", "Y"}), 0, lines({"X", "Y"})},
        {lines({"A", "B"}), QStringLiteral("X"), 2, QStringLiteral("A")},
        {lines({"A", "B"}), QStringLiteral("X"), 1, lines({"X", "B"})},
        {QStringLiteral("A"), lines({"X", "Y", "Z"}), 2, lines({"A", "Y", "Z"})},
        {QStringLiteral("A"), lines({"X", "Y"}), 1, QStringLiteral("X")},
        {QString(), lines({"X", "Y"}), 2, lines({"", "Y"})},
    };
    for (const Row& row : rows) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(text({0, 0}, 1.0, row.old), 1, 0, nullptr);
        const int idx[] = {0};
        // This is the bare action on an index list, which opens no undo step. The commands in the
        // later tests wrap the same change in a recorded step.
        ASSERT_EQ(g.ckChxCZlStr(1, idx, row.text, row.mode), 1);
        EXPECT_EQ(*g.ckGetEntAt(0)->cvGetStr(), row.expected) << row.old.toStdString() << " mode " << row.mode;
    }
}

// Modes 1 and 2 give each entity its own text; undo, redo, undo, redo give those texts every
// time, and each undo writes fresh redo data at the end of the file.
TEST(AttrText, PerEntityTextsUndoAndRedoExactly) {
    for (int mode : {1, 2}) {
        for (double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(s));
            CZlBase db;
            fillTextDrawing(db, s);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            const std::vector<QString> before = textsOf(g);
            const DrawingShot shotBefore = copyShot(g);
            // An explicit list takes the place of the selection: text 2 is changed although it is
            // not selected, and text 4 is left alone although it is.
            const CKIntAr list = listOf({1, 2});
            ASSERT_EQ(g.ckCmdChxCZlStr(&list, lines({"X", "Y"}), 0, mode), 1);
            const std::vector<QString> after = textsOf(g);
            // Mode 1 turns the two texts into X, B and X, D, E; mode 2 turns them into A, Y and C,
            // Y. One shared new string in the record could therefore not serve the redo.
            EXPECT_NE(after[1], after[2]) << "each kept a line of its own";
            const DrawingShot shotAfter = copyShot(g);
            // Set in the first round and compared in the second, since the first undo has no
            // earlier end to match.
            int64_t lastEnd = 0;
            for (int round = 0; round < 2; ++round) {
                USHORT type = 0;
                ASSERT_TRUE(db.ckOnEditUndo(type));
                EXPECT_EQ(type, CKCmdStrX::kType);
                EXPECT_EQ(textsOf(g), before);
                EXPECT_EQ(diff(shotBefore, copyShot(g), 0.0), "");
                // Redo gave the redo data's room back, so the next undo writes there again.
                if (round == 1) {
                    EXPECT_EQ(db.thisCmdTree()->ckGetEndOffset(), lastEnd);
                }
                // Read between undo and redo, while the redo data is still in the file. After the
                // redo that room has been given back and the offset would no longer include it.
                lastEnd = db.thisCmdTree()->ckGetEndOffset();
                ASSERT_TRUE(db.ckOnEditRedo(type));
                EXPECT_EQ(textsOf(g), after);
                EXPECT_EQ(diff(shotAfter, copyShot(g), 0.0), "");
            }
        }
    }
}

TEST(AttrText, CollectorAndRefusals) {
    CZlBase db;
    fillTextDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CKIntAr out;
    // With a null list the collector looks at the selection, here texts 1 and 4, and drops those
    // that already hold the wanted text.
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlStr(out, QStringLiteral("F"), nullptr), 1) << "text 4 has F already";
    EXPECT_EQ(out.ckGetAt(0), 1);
    const CKIntAr all = listOf({0, 1, 2, 3, 4});
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlStr(out, QString(), &all), 3) << "lines have no text";
    const std::vector<QString> before = textsOf(g);
    // One unsuitable index refuses the whole list. Text 1 could take the new string in both of
    // these lists, yet it must stay unchanged because index 3 is a line and index 5 lies past the
    // last entity, 4.
    const CKIntAr withLine = listOf({1, 3});
    const CKIntAr outside = listOf({1, 5});
    const CKIntAr empty;
    EXPECT_EQ(g.ckCmdChxCZlStr(&withLine, QStringLiteral("Z"), 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlStr(&outside, QStringLiteral("Z"), 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlStr(&empty, QStringLiteral("Z"), 0, 0), 0);
    // The bare action has to check the list itself as well, before it touches text 1, because it
    // has no recorded step to fall back on.
    EXPECT_EQ(g.ckChxCZlStr(2, withLine.ckGetData(), QStringLiteral("Z"), 0), 0);
    EXPECT_EQ(textsOf(g), before);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    // Without a list only the selected texts that differ are changed.
    ASSERT_EQ(g.ckCmdChxCZlStr(nullptr, QStringLiteral("F"), 0, 0), 1);
    EXPECT_EQ(*g.ckGetEntAt(1)->cvGetStr(), QStringLiteral("F"));
    // The total is 18. The six at the end are the old text of entity 1 (A, break, B) at two bytes
    // a unit; the new text F would be only one unit. Text 4 adds nothing, since it already held F
    // and was never listed.
    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 4 + 4 + 4 + 2 * 3) << "one text of three units";
    EXPECT_EQ(g.ckCmdChxCZlStr(nullptr, QStringLiteral("F"), 0, 0), 0) << "nothing differs";
}

// A replacement keeps the identifier; undo brings the old entity back deselected and redo the
// new one, each with the blanked bit it had, though entity records never store that bit.
TEST(AttrReplace, OneEntityKeepsIdentifierAndBlankedBit) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        fillTextDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckGetEntAt(0)->SetBlankedBit();
        // The bit was set directly on the entity, not through a group command, so the region is
        // recomputed by hand before the shot that later undos are compared with exactly.
        g.ckReGetReg2D(nullptr, 0);
        // The identifier has to be read before the command, because afterwards index 0 holds the
        // replacement.
        const UINT id = g.ckGetEntAt(0)->m_dwID;
        const DrawingShot before = copyShot(g);
        CZlLine* repl = tvtest::line(5 * s, 5 * s, 6 * s, 7 * s);
        ASSERT_EQ(g.ckCmdChxCZlEnt(0, repl, 1, 1, 0), 1);
        // On success the group holds this very object, so the caller must not delete it. Once the
        // first undo has run, the checks go through ckGetEntAt(0) again and no longer through
        // repl.
        EXPECT_EQ(g.ckGetEntAt(0), repl);
        EXPECT_EQ(repl->m_dwID, id);
        EXPECT_TRUE(repl->ckIsSelected());
        EXPECT_FALSE(repl->IsBlanked());
        const DrawingShot after = copyShot(g);
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, CKCmdEntX::kType);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
            EXPECT_TRUE(g.ckGetEntAt(0)->IsBlanked());
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
        // Blanked after the replacement: redo brings the bit back as well.
        g.ckGetEntAt(0)->SetBlankedBit();
        USHORT type = 0;
        // The step was recorded while the replacement was still visible, so the undo has to pick
        // up the bit from the entity it is about to remove. That is the only place from which the
        // redo can restore it.
        ASSERT_TRUE(db.ckOnEditUndo(type));
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_TRUE(g.ckGetEntAt(0)->IsBlanked());
    }
}

TEST(AttrReplace, SeveralEntitiesUndoRedoAndRefusals) {
    CZlBase db;
    fillTextDrawing(db, 10.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckGetEntAt(3)->SetBlankedBit();
    g.ckReGetReg2D(nullptr, 0);
    const DrawingShot before = copyShot(g);
    const std::vector<QString> textsBefore = textsOf(g);
    // The same two objects are offered to three refused calls and then to the accepted one. A
    // refusal must therefore neither delete them nor put them into the group.
    CZlEnt* ents[] = {text({9, 9}, 1.0, QStringLiteral("N")), tvtest::line(1, 2, 3, 4)};
    // A repeated index would assign two replacements to one place, so it is refused like an index
    // outside the drawing.
    const CKIntAr dup = listOf({1, 1});
    const CKIntAr bad = listOf({1, 9});
    EXPECT_EQ(g.ckCmdChxCZlEnts(dup, ents, 0, 1, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlEnts(bad, ents, 0, 1, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlEnt(9, ents[0], 0, 1, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    const CKIntAr list = listOf({1, 3});
    ASSERT_EQ(g.ckCmdChxCZlEnts(list, ents, 0, 1, 0), 1);
    EXPECT_EQ(*g.ckGetEntAt(1)->cvGetStr(), QStringLiteral("N"));
    // Texts 1 and 4 were selected. Replacing text 1 with an unselected entity leaves only text 4.
    EXPECT_EQ(g.ckGetSelCn(), 1) << "the new text is not selected";
    const DrawingShot after = copyShot(g);
    for (int round = 0; round < 2; ++round) {
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, CKCmdEntsX::kType);
        EXPECT_EQ(textsOf(g), textsBefore);
        DrawingShot deselected = before;
        deselected.ents[1].flag &= WORD(~_CZlEntAttr::SELECTED);
        deselected.selection = {4};
        EXPECT_EQ(diff(deselected, copyShot(g), 0.0), "") << "restored entities come back deselected";
        EXPECT_TRUE(g.ckGetEntAt(3)->IsBlanked());
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(diff(after, copyShot(g), 0.0), "");
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
}

// A file error while a replacement is undone leaves the drawing as it was and forgets the
// history; so does one during a text undo or redo.
TEST(AttrReplace, FileErrorsDuringReplayKeepTheDrawing) {
    for (bool atRedo : {false, true}) {
        tvtest::expectFailedReplayKeepsDrawing(
            [](CZlEntGrp& g) { return g.ckCmdChxCZlEnt(0, tvtest::line(7, 7, 8, 8), 0, 1, 0); }, atRedo);
        tvtest::expectFailedReplayKeepsDrawing(
            [](CZlEntGrp& g) {
                CZlEnt* e[] = {tvtest::line(7, 7, 8, 8), tvtest::line(1, 7, 2, 8)};
                return g.ckCmdChxCZlEnts(listOf({0, 2}), e, 1, 1, 0);
            },
            atRedo);
        // The names of the block and the symbol are their texts.
        tvtest::expectFailedReplayKeepsDrawing(
            [](CZlEntGrp& g) {
                const CKIntAr named = listOf({7, 8});
                return g.ckCmdChxCZlStr(&named, QStringLiteral("N"), 0, 0);
            },
            atRedo);
    }
    for (int64_t budget : {0, 3, 40}) {
        CZlBase db;
        fillTextDrawing(db, 1.0);
        auto file = std::make_unique<tvtest::FailingFile>();
        // The budget is set before the file is moved into the command tree, because the unique_ptr
        // is empty afterwards. With 0 even the first write fails; the larger values let writing
        // start and then break it off.
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        const std::vector<QString> texts = textsOf(g);
        CZlLine* l = tvtest::line(7, 7, 8, 8);
        EXPECT_EQ(g.ckCmdChxCZlEnt(0, l, 0, 1, 0), 0);
        // A replacement that was not accepted still belongs to the caller, also when the failure
        // came from the file and not from the index. After a successful call this delete would
        // free an entity the group is using.
        delete l;
        EXPECT_EQ(g.ckCmdChxCZlStr(nullptr, QStringLiteral("long enough text to overrun"), 0, 0), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "") << budget;
        EXPECT_EQ(textsOf(g), texts);
    }
}

// An undo whose redo data cannot be written (the scratch file fails to take it) changes no
// entity and forgets the history, for texts, one replacement and several.
TEST(AttrReplace, UndoWhoseRedoDataCannotBeWrittenChangesNothing) {
    const std::function<int(CZlEntGrp&)> edits[] = {
        [](CZlEntGrp& g) { return g.ckCmdChxCZlEnt(0, tvtest::line(7, 7, 8, 8), 0, 1, 0); },
        [](CZlEntGrp& g) {
            CZlEnt* e[] = {tvtest::line(7, 7, 8, 8), tvtest::line(1, 7, 2, 8)};
            return g.ckCmdChxCZlEnts(listOf({0, 2}), e, 1, 1, 0);
        },
        [](CZlEntGrp& g) { return g.ckCmdChxCZlStr(nullptr, QStringLiteral("N"), 0, 0); },
    };
    for (const auto& edit : edits) {
        for (int64_t budget : {0, 5}) {
            CZlBase db;
            fillTextDrawing(db, 1.0);
            auto file = std::make_unique<tvtest::FailingFile>();
            // The tree takes ownership of the file, so this plain pointer is kept to lower the
            // budget later. It may be used only while db holds the file.
            tvtest::FailingFile* raw = file.get();
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            ASSERT_EQ(edit(g), 1);
            // The shot is taken after the edit: the undo is going to fail, so the edited drawing
            // is the state that has to survive.
            const DrawingShot before = copyShot(g);
            const std::vector<QString> texts = textsOf(g);
            // Lowering the budget only now lets the step itself be recorded in full. What then
            // fails is the redo data, which the undo writes before it may change an entity.
            raw->writeBudget = budget;
            USHORT type = 0;
            EXPECT_EQ(db.ckOnEditUndo(type), 0) << budget;
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "") << budget;
            EXPECT_EQ(textsOf(g), texts);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

// Annotation scale 2 undoes by 0.5 and redoes by 2; a step that cannot begin changes nothing
// and reports 0.
TEST(AttrAnnScale, UndoByReciprocalAndNothingWithoutStep) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        fillTextDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckIncSel(0);
        EXPECT_EQ(g.coIsEnableAnnScaleSel(0), 1);
        CKIntAr listed;
        EXPECT_EQ(g.coGetSelEntIA_AnnScale(listed, 0, nullptr), 2) << "lines are not scalable";
        // These pointers are used across undo and redo, which works because scaling changes the
        // entities in place. A replacement step would not allow it.
        auto* t1 = static_cast<CZlAText*>(g.ckGetEntAt(1));
        auto* t4 = static_cast<CZlAText*>(g.ckGetEntAt(4));
        const double h1 = t1->m_font.m_dHeight, h4 = t4->m_font.m_dHeight;
        ASSERT_EQ(g.coCmdAnnScale(2.0, 0, 0), 1);
        // The total is 20, with four for each of the two scaled texts; the selected line takes no
        // room in the record.
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 12 + 4 * 2);
        // Exact comparison is justified at every size here, since multiplying a double by 2 or by
        // 0.5 changes only its exponent.
        EXPECT_EQ(t1->m_font.m_dHeight, 2 * h1);
        EXPECT_EQ(t4->m_font.m_dHeight, 2 * h4);
        EXPECT_EQ(static_cast<CZlAText*>(g.ckGetEntAt(2))->m_font.m_dHeight, 0.2 * s) << "not selected";
        for (int round = 0; round < 2; ++round) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, CKCmdMdfAntScale::kType);
            EXPECT_EQ(t1->m_font.m_dHeight, h1);
            EXPECT_EQ(t4->m_font.m_dHeight, h4);
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(t1->m_font.m_dHeight, 2 * h1);
        }
        // Zero has no reciprocal to undo by, and NaN would destroy the heights, so both are
        // refused.
        EXPECT_EQ(g.coCmdAnnScale(0.0, 0, 0), 0);
        EXPECT_EQ(g.coCmdAnnScale(NAN, 0, 0), 0);
    }
    CZlBase db;
    fillTextDrawing(db, 1.0);
    auto file = std::make_unique<tvtest::FailingFile>();
    file->writeBudget = 0;
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const double h = static_cast<CZlAText*>(g.ckGetEntAt(1))->m_font.m_dHeight;
    EXPECT_EQ(g.coCmdAnnScale(2.0, 0, 0), 0);
    EXPECT_EQ(static_cast<CZlAText*>(g.ckGetEntAt(1))->m_font.m_dHeight, h) << "no scale without its step";
}

} // namespace
