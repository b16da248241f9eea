// The drawing changes a script makes through a document's facade by placing file references and
// setting the drawing information: the document is marked modified, so closing it asks to save.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "automation/prop_ar_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "platform/file.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxfiledoctest {

using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

class FacadeFileDocTest : public AutomationDocTest {};

TEST_F(FacadeFileDocTest, ChangesAskForASaveOnClose) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawing = dir.filePath(QStringLiteral("part.tvg"));
    {
        CZlBase db(1);
        db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 5}), 1, 0, nullptr);
        plat::CFile out;
        ASSERT_TRUE(out.Open(drawing, plat::CFile::modeCreate | plat::CFile::modeWrite));
        db.ckWrite(&out);
    }
    PVariant own;
    ASSERT_EQ(doc->invoke(QStringLiteral("DB"), PInvokeKind::Get, {}, &own), plat::P_S_OK);
    ASSERT_TRUE(own.obj);
    plat::PDispatch* x = own.obj.get();
    const auto call = [&](const char* name, std::vector<PVariant> args) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r),
                  plat::P_S_OK)
            << name;
        return r;
    };
    // A drawing with something in it: an empty one never saved has nothing to lose.
    doc->ckGetDBase()->thisEntGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    std::vector<double> point{5, 5};
    const PVariant text = PVariant::fromString(QStringLiteral("a name"));
    struct Row {
        const char* what;
        std::function<void()> change;
    };
    const auto placeRef = [&](const char* name) {
        EXPECT_GE(call(name, {PVariant::fromString(drawing), PVariant::refArray(&point),
                              PVariant::fromDouble(1), PVariant::fromDouble(0)})
                      .i4,
                  0);
    };
    const auto props = [&] {
        EXPECT_EQ(call("SetFilePropArrayEx", {PVariant::fromObject(PDispRef::adopt(new CxPropAr))}).i2, 1);
    };
    const Row rows[] = {
        {"putRefPic", [&] { placeRef("putRefPic"); }},
        {"putRefSymb", [&] { placeRef("putRefSymb"); }},
        {"SetDrawingName", [&] { call("SetDrawingName", {text}); }},
        {"SetProjectName", [&] { call("SetProjectName", {text}); }},
        {"SetCommentStr", [&] { call("SetCommentStr", {text}); }},
        {"SetFilePropArrayEx", props},
    };
    m_boxes.setAnswer(IDCANCEL);
    doc->SetModifiedFlag(FALSE);
    size_t asked = m_boxes.requests().size();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(m_boxes.requests().size(), asked);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        doc->SetModifiedFlag(FALSE);
        row.change();
        EXPECT_TRUE(doc->IsModified());
        // Closing asks; cancelling the question keeps the document open.
        asked = m_boxes.requests().size();
        EXPECT_FALSE(doc->SaveModified());
        EXPECT_EQ(m_boxes.requests().size(), asked + 1);
    }
}

} // namespace bxfiledoctest
