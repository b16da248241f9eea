// Saving a drawing over the file one of its reference pictures shows is refused with message
// 3055 by the save, save-as and picture-save commands; nothing is written. SXF targets skip
// the check.

#include "docsave_support.h"

#include "db/special/rpict.h"

namespace {

using tvtest::DocSaveTest;
using tvtest::readBytes;
using tvtest::writeBytes;

class SelfPictureSave : public DocSaveTest {
protected:
    void SetUp() override {
        DocSaveTest::SetUp();
        m_plan = file(QStringLiteral("plan.tvg"));
        ASSERT_TRUE(writeBytes(m_plan, "before"));
        addLine(A, {0, 0}, {2, 3});
        // The reference is spelled in upper case while the file is plan.tvg, so the refusals below
        // also need a comparison that ignores case.
        addPicture(file(QStringLiteral("PLAN.TVG")));
        A->ckGetDBase()->m_iRevFile = 20;
        A->ckGetDBase()->m_iRevTarget = 20;
    }
    // The path need not name an existing file: the tests add plan.sfc before anything has written
    // it.
    void addPicture(const QString& path) {
        CZlEntGrp* root = A->thisEntGrpRoot();
        auto* pic = new CZlRpict(root);
        pic->coSetPathRef(path);
        root->ckInc(pic, 1, 0, nullptr);
    }
    QString m_plan;
};

TEST_F(SelfPictureSave, SaveRefusesTheFileOfAPicture) {
    const struct {
        const char* name;
        int revFile;
        std::vector<UINT> boxes;
    } cases[] = {
        {"plan.tvg", 20, {3055}},
        // Converting an older revision to the same name is refused as well.
        {"plan.tvg", 17, {3040, 3055}},
    };
    for (const auto& c : cases) {
        const QString path = file(QString::fromLatin1(c.name));
        A->SetPathName(path);
        A->ckGetDBase()->m_iRevFile = c.revFile;
        A->ckGetDBase()->m_iRevTarget = 20;
        boxes.clear();
        // Yes to 3040 lets the conversion case get as far as the picture check; a box with no
        // entry here is answered No.
        answers = {{3040, IDYES}};
        A->OnFileSave();
        EXPECT_EQ(boxIds(), c.boxes) << c.name;
        EXPECT_EQ(readBytes(path), QByteArray("before")) << c.name;
        EXPECT_EQ(A->m_bSaving, 0) << c.name;
    }
    // SXF asks its own question and skips the picture check.
    const QString sxf = file(QStringLiteral("plan.sfc"));
    // With this picture the SXF target is itself a referenced file, so the missing 3055 comes from
    // the skipped check and not from a lack of matches.
    addPicture(sxf);
    A->SetPathName(sxf);
    A->ckGetDBase()->m_iRevFile = 20;
    boxes.clear();
    answers = {{3039, IDYES}};
    A->OnFileSave();
    ASSERT_FALSE(boxIds().empty());
    EXPECT_EQ(boxIds().front(), 3039u);
    for (const UINT id : boxIds()) EXPECT_NE(id, 3055u);
    EXPECT_EQ(readBytes(m_plan), QByteArray("before"));
    EXPECT_TRUE(backups(m_plan).isEmpty());
    EXPECT_TRUE(workFiles().isEmpty());

    // Another name saves.
    const QString other = file(QStringLiteral("other.tvg"));
    A->SetPathName(other);
    A->ckGetDBase()->m_iRevFile = 20;
    boxes.clear();
    A->OnFileSave();
    EXPECT_TRUE(boxIds().empty());
    EXPECT_EQ(tvtest::fileRevision(other), 20);
}

TEST_F(SelfPictureSave, SaveAsComparesWithoutExtensionsWhenTheyChange) {
    // The dialog answer is set once and reads these two by reference, so each case must assign
    // them before it calls _OnFileSaveAs.
    QString chosen;
    int index = 1;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& dlg) {
        dlg.ckChoose(chosen, index);
        return IDOK;
    });
    // With the same extension, whole names count: x.dxf to plan.dxf is allowed because plan.dxf is
    // not PLAN.TVG. With a changed one only the stems count: x.tvg to plan.dxf compares "plan"
    // with "PLAN" and is refused. A drawing without a name counts as changed.
    const struct {
        const char* oldName;
        const char* chosen;
        int index;
        bool refused;
    } cases[] = {
        {"plan.tvg", "Plan.tvg", 1, true},
        {"x.TVG", "plan.tvg", 1, true},
        // Another extension: the names are compared without theirs.
        {"x.tvg", "plan.dxf", 11, true},
        {"", "plan.dxf", 11, true},
        {"x.dxf", "plan.dxf", 11, false},
        {"x.tvg", "plans.tvg", 1, false},
    };
    for (const auto& c : cases) {
        // An unnamed drawing needs a truly empty path; file() would turn an empty name into the
        // folder's path.
        const QString old = c.oldName[0] ? file(QString::fromLatin1(c.oldName)) : QString();
        A->SetPathName(old);
        chosen = file(QString::fromLatin1(c.chosen));
        index = c.index;
        // Taken before the save because it differs by case: plan.dxf is not there yet when it is
        // refused, and a refusal must not create it.
        const bool existed = QFileInfo::exists(chosen);
        const QByteArray before = readBytes(chosen);
        boxes.clear();
        // Differs from the 20 of SetUp and is set again for each case, so a refused save that
        // changed the target would show.
        A->ckGetDBase()->m_iRevTarget = 17;
        const int result = A->_OnFileSaveAs();
        EXPECT_EQ(result, c.refused ? 0 : 1) << c.chosen;
        EXPECT_EQ(boxIds(), c.refused ? std::vector<UINT>{3055} : std::vector<UINT>{}) << c.chosen;
        if (c.refused) {
            EXPECT_EQ(QFileInfo::exists(chosen), existed) << c.chosen;
            EXPECT_EQ(readBytes(chosen), before) << c.chosen;
            EXPECT_EQ(A->GetPathName(), old) << c.chosen;
            // The target revision is left as it was.
            EXPECT_EQ(A->ckGetDBase()->m_iRevTarget, 17) << c.chosen;
        } else {
            EXPECT_TRUE(QFileInfo::exists(chosen)) << c.chosen;
            EXPECT_EQ(A->GetPathName(), chosen) << c.chosen;
        }
    }
    EXPECT_EQ(readBytes(m_plan), QByteArray("before"));
}

TEST_F(SelfPictureSave, PictureSaveRefusesBeforeAskingToOverwrite) {
    boxes.clear();
    // Boxes with number 0 get Yes, so a question of that kind would not stop the save; only the
    // refusal protects plan.tvg.
    answers[0] = IDYES;
    EXPECT_EQ(A->ckSavePicEx(file(QStringLiteral("Plan.TVG")), nullptr, 0, 1), 0);
    EXPECT_EQ(boxIds(), std::vector<UINT>{3055});
    EXPECT_EQ(readBytes(m_plan), QByteArray("before"));
    EXPECT_TRUE(A->GetPathName().isEmpty());

    // Selection only, the same.
    A->thisEntGrpRoot()->ckSelOnEnt(0);
    boxes.clear();
    EXPECT_EQ(A->ckSavePicEx(m_plan, nullptr, 1, 0), 0);
    EXPECT_EQ(boxIds(), std::vector<UINT>{3055});
    EXPECT_EQ(readBytes(m_plan), QByteArray("before"));

    // An SXF target is not checked.
    addPicture(file(QStringLiteral("plan.sfc")));
    boxes.clear();
    A->ckSavePicEx(file(QStringLiteral("plan.sfc")), nullptr, 0, 1);
    // Only 3055 is ruled out; the result and any other boxes are left open.
    for (const UINT id : boxIds()) EXPECT_NE(id, 3055u);
}

} // namespace
