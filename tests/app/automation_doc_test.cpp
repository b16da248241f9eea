// The Document object: its member table, requests answered through clicks in the view, the
// work database and its placement, point mode, print layout, origin, block separation and save.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "automation/entity_x.h"
#include "automation/prop_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "cmd/app/app.h"
#include "cmd/app/printer_query.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QTest>
#include <QApplication>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>

using plat::PDispatch;
using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

namespace {

// Calls a member by name; fails the test on an automation error.
PVariant invokeDoc(PDispatch* obj, const char* name, std::vector<PVariant> args = {},
                   PInvokeKind kind = PInvokeKind::Method) {
    // A non-fatal EXPECT is needed here because fatal gtest assertions cannot be used in a
    // function that returns a value. After a failed call the test runs on with whatever r then
    // holds, so follow-up mismatches may come from the first reported name.
    PVariant r;
    EXPECT_EQ(obj->invoke(QString::fromLatin1(name), kind, args, &r), plat::P_S_OK) << name;
    return r;
}

// Runs action once the nested wait that the next call opens is running.
void whileWaiting(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Callers in these tests ignore the returned pointer and read entities back through ckGetEntAt.
// Nothing here deletes the line once it has been handed to ckInc.
CZlLine* addLine(CZlEntGrp* grp, tagDVT2D a, tagDVT2D b) {
    auto* line = new CZlLine(_CZlEntAttr(), a, b);
    grp->ckInc(line, 1, 0, nullptr);
    return line;
}

// Counts direct entries of the group without descending into blocks: a block holding another block
// adds 1 for type 99, and lines inside it add nothing for type 1.
int countType(CZlEntGrp* grp, int type) {
    int n = 0;
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (grp->ckGetEntAt(i)->ckType() == type) ++n;
    return n;
}

// Adds real mouse input in drawing coordinates to the started program, and puts the global point
// mode back after each test so that one test's mode does not reach the next.
class DocObjectTest : public AutomationDocTest {
protected:
    void SetUp() override {
        AutomationDocTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so without this check the
        // next line could use a null doc.
        if (HasFatalFailure()) return;
        view = doc->ckGetFirstView();
        ASSERT_NE(view, nullptr);
        m_pmode = _CKMVar::sm_iPmode;
    }
    void TearDown() override {
        // The mode is static and outlives the fixture, so it has to be written back by hand.
        _CKMVar::sm_iPmode = m_pmode;
        AutomationDocTest::TearDown();
    }
    // Result is in the view's own pixels. Coordinates become whole numbers here, so a drawing
    // point between two pixels loses its fraction.
    QPoint pixel(tagDVT2D p) const {
        CPoint d;
        view->kMMtoIDC(p, d);
        return QPoint(d.x, d.y);
    }
    // Presses and releases b at drawing point p of the current view. Events go to the native
    // window of the top-level widget, so the view's pixel is first mapped into that window.
    void clickAt(tagDVT2D p, Qt::MouseButton b = Qt::LeftButton) {
        QWindow* w = view->window()->windowHandle();
        const QPoint at = view->mapTo(view->window(), pixel(p));
        QCursor::setPos(view->mapToGlobal(pixel(p)));
        // The first move lands one pixel to the right, so the second is a real change of position
        // even if the pointer already stood on the target.
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, {}, at + QPoint(1, 0));
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, {}, at);
        QTest::mousePress(w, b, {}, at);
        QTest::mouseRelease(w, b, {}, at);
    }
    // The drawing point a click at p reports (p on the pixel grid).
    tagDVT2D onGrid(tagDVT2D p) const {
        // Going to whole pixels and back repeats the rounding that a click undergoes, which is why
        // tests can compare with a tolerance of 1e-9. Comparing with p itself could miss by a
        // fraction of a pixel. The result depends on the view's present zoom, so it must be taken
        // at the same zoom as the click.
        const QPoint px = pixel(p);
        tagDVT2D out;
        view->kDCtoMM(CPoint(px.x(), px.y()), out);
        return out;
    }
    CZlBase* base() const { return doc->ckGetDBase(); }
    PVariant call(const char* name, std::vector<PVariant> args = {}) { return invokeDoc(doc, name, std::move(args)); }

    // The view that pixel, onGrid and clickAt work on. A test may point it at another drawing's
    // view for one click, but has to put it back before using onGrid for its own.
    CZilView* view = nullptr;

private:
    int m_pmode = 0;
};

} // namespace

// Needs no started program, since the table is static. Position matters as well as name: a member
// inserted in the table has to be inserted at the same place here, or each later entry is reported
// with its one-based position.
TEST(AutomationDocument, MemberTableInOrder) {
    const char* names[] = {
        "WorkDB", "DB", "ViewCount", "ActiveView", "cmdAppendWorkDB", "cmdAppendWorkDB_Old", "OpGetPoint",
        "OpGetFreePoint", "OpGetAutoPoint", "OpGetCorner", "OpGetRubber", "OpGetAngle", "OpGetDist", "OpSelect",
        "OpSelSingle", "OpSelLoop", "OpSelOutline", "OpSelSymb", "OpSelForGroup", "OpToDefault", "ReDrawAll",
        "ReDrawRect", "Save", "SaveAs", "SetPathName", "GetPathName", "QuitDB", "ViewZoomAll", "SetOrigin",
        "GetPointMode", "SetPointMode", "GetDocIndex", "SavePic", "SavePicSel", "SaveSymb", "OpExecParam",
        "ViewZoomRect", "SetEnvPscale", "UpdateBarPscale", "GetPrintBaseType", "SetPrintBaseType", "SetPrintOrgVt",
        "SetPrintScale", "PrintDoc", "GetPrintOrgVt", "GetPrintScale", "GetPrintPaperSize", "GetPrintDataReg",
        "IsSheetInfoValid", "GetPrintAngle", "SetPrintAngle", "UpdateOpeByDef", "OpExecPattern",
        "GetActiveViewSize", "OpSelCrossEx", "OpExecParamEx", "OpBlockSeparateAll", "ClearPrnSheet",
    };
    const plat::PClassInfo& info = CDudavUdaDoc::s_info;
    // Fatal on purpose: with fewer members than names the loop below would read past the end of
    // the table.
    ASSERT_EQ(info.members.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(info.members[i].name, names[i]) << i + 1;
        EXPECT_NE(info.members[i].call, nullptr) << names[i];
    }
    // Index 3 is ActiveView, the one member here checked for a setter as well as a getter; the
    // view test below assigns it.
    EXPECT_EQ(info.members[3].access, plat::PAccess::GetPut);
    EXPECT_NE(info.members[3].put, nullptr);
}

// Two kinds of failure are told apart: an argument that cannot be converted makes invoke itself
// fail, while an unusable array lets the call succeed and shows in the member's own answer.
TEST_F(DocObjectTest, ArgumentsOfTheWrongKindOrLength) {
    // A string where a short is due fails before the member runs.
    PVariant r;
    std::vector<PVariant> bad{PVariant::fromString(QStringLiteral("x"))};
    // Calls invoke directly, because invokeDoc would record the expected error as a test failure.
    EXPECT_NE(doc->invoke(QStringLiteral("SetPointMode"), PInvokeKind::Method, bad, &r), plat::P_S_OK);
    // Point arguments too short or not arrays count as missing: nothing written.
    std::vector<double> two{7, 8};
    EXPECT_FALSE(call("GetPrintDataReg", {PVariant::refArray(&two)}).b);
    EXPECT_EQ(two, (std::vector<double>{7, 8}));
    std::vector<double> one{5};
    EXPECT_EQ(call("SetOrigin", {PVariant::refArray(&one)}).i2, 0);
    EXPECT_EQ(call("SetOrigin", {PVariant::fromDouble(3)}).i2, 0);
    std::vector<double> lo{1}, hi{2, 3};
    // Only lo is too short, yet hi must stay as it was too: one unusable array stops the writing
    // of both.
    call("GetActiveViewSize", {PVariant::refArray(&lo), PVariant::refArray(&hi)});
    EXPECT_EQ(hi, (std::vector<double>{2, 3}));
}

TEST_F(DocObjectTest, PointRequestsThroughClicks) {
    // Fixes the global mode so that the expected point is the plain pixel conversion done by
    // onGrid.
    _CKMVar::sm_iPmode = 0;
    // A click answers 1 with the point; a right click 0, keeping the caller's values, which
    // become the current point.
    double x = -7, y = -8;
    // The action is queued before the call because the call blocks in a nested event loop, and the
    // zero timer fires once that loop runs. Queued afterwards, the click would come too late and
    // the call would go on waiting. Capturing locals by reference works because the call returns
    // before they go out of scope.
    whileWaiting([&] { clickAt({20, 10}); });
    EXPECT_EQ(call("OpGetFreePoint", {PVariant::refDouble(&x), PVariant::refDouble(&y)}).i2, 1);
    EXPECT_NEAR(x, onGrid({20, 10}).x, 1e-9);
    EXPECT_NEAR(y, onGrid({20, 10}).y, 1e-9);
    x = -7;
    y = -8;
    whileWaiting([&] { clickAt({20, 10}, Qt::RightButton); });
    EXPECT_EQ(call("OpGetPoint", {PVariant::refDouble(&x), PVariant::refDouble(&y)}).i2, 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
    EXPECT_EQ(base()->ckGetCurrentVt().x, -7);
    EXPECT_EQ(base()->ckGetCurrentVt().y, -8);

    // Distance and angle are written only for 1.
    double dist = -1, angle = -1;
    whileWaiting([&] { clickAt({5, 5}, Qt::RightButton); });
    EXPECT_EQ(call("OpGetDist", {PVariant::fromDouble(0), PVariant::fromDouble(0), PVariant::refDouble(&dist)}).i2, 0);
    EXPECT_EQ(dist, -1);
    whileWaiting([&] { clickAt({0, 30}); });
    EXPECT_EQ(call("OpGetAngle", {PVariant::fromDouble(0), PVariant::fromDouble(0), PVariant::refDouble(&angle)}).i2,
              1);
    const tagDVT2D a = onGrid({0, 30});
    // The member answers in degrees and atan2 in radians: a point near (0, 30) gives about pi/2,
    // which times 180/pi is about 90.
    EXPECT_NEAR(angle, std::atan2(a.y, a.x) * 180.0 / M_PI, 1e-9);
    whileWaiting([&] { clickAt({30, 40}); });
    EXPECT_EQ(call("OpGetDist", {PVariant::fromDouble(0), PVariant::fromDouble(0), PVariant::refDouble(&dist)}).i2, 1);
    const tagDVT2D d = onGrid({30, 40});
    // Measured from the base point (0, 0) passed in, so a click near (30, 40) gives about 50.
    EXPECT_NEAR(dist, std::hypot(d.x, d.y), 1e-9);

    // Another command replacing the waiting request answers 2.
    x = 1;
    y = 2;
    whileWaiting([&] { doc->ckCmdToolDefault(); });
    EXPECT_EQ(call("OpGetPoint", {PVariant::refDouble(&x), PVariant::refDouble(&y)}).i2, 2);
    EXPECT_EQ(x, 1);
}

// Each case starts a selection, reads the mode of the running operation and then replaces it,
// which yields the answer 2. Kinds 3 and 13 give modes 5 and 13; the values 9, 14 and -2 end up in
// mode 0, the same as kind 0.
TEST_F(DocObjectTest, SelectionKindsAndCommandsWithoutOperation) {
    struct Case {
        short kind;
        unsigned mode;
    };
    const Case cases[] = {{0, 0}, {3, 5}, {9, 0}, {13, 13}, {14, 0}, {-2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Starts at a value no case expects, so a request that sets up no operation fails the
        // comparison instead of passing as mode 0.
        unsigned seen = 0xFFFF;
        whileWaiting([&] {
            // The flags have to be read before the default tool is chosen, since that replaces the
            // operation being looked at.
            if (CKOperate* op = doc->ckGetOperate()) seen = op->ckGetAutoFlags() & OPAUTO_MODEMASK;
            doc->ckCmdToolDefault();
        });
        EXPECT_EQ(call("OpSelect", {PVariant::fromShort(c.kind)}).i2, 2);
        EXPECT_EQ(seen, c.mode);
    }
    // Pattern execution starts nothing: 2 at once, and the wait is closed.
    EXPECT_EQ(call("OpExecPattern").i2, 2);
    EXPECT_EQ(app.ckCurrentAutoWait(), 0);
    for (const char* name : {"OpSelSymb", "OpSelForGroup"})
        EXPECT_EQ(call(name, {PVariant::fromShort(0)}).i2, -1) << name;
    // No parametric entities: -1.
    EXPECT_EQ(call("OpExecParam").i2, -1);
}

TEST_F(DocObjectTest, WorkDatabaseAndItsPlacement) {
    // The two doubles stay 1 and 2 in all calls, so differing answers come from the mode, the name
    // and the state of the work database.
    auto longArgs = [](int mode, const QString& name) {
        return std::vector<PVariant>{PVariant::fromLong(mode), PVariant::fromDouble(1), PVariant::fromDouble(2),
                                     PVariant::fromString(name)};
    };
    // The answer tells the states apart: -2 before WorkDB has been read at all, -3 once the facade
    // exists but has nothing to place.
    EXPECT_EQ(call("cmdAppendWorkDB", longArgs(0, {})).i4, -2);
    PVariant work = invokeDoc(doc, "WorkDB", {}, PInvokeKind::Get);
    ASSERT_TRUE(work.obj);
    auto* x = static_cast<CTvBaseX*>(work.obj.get());
    CZlBase* first = x->GetZlBase();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ckIsWorkDB());
    EXPECT_EQ(call("cmdAppendWorkDB", longArgs(0, {})).i4, -3);
    // A second read leaves only a new, empty work database on the same facade.
    addLine(x->thisEntGrp(), {0, 0}, {10, 0});
    PVariant again = invokeDoc(doc, "WorkDB", {}, PInvokeKind::Get);
    EXPECT_EQ(again.obj.get(), work.obj.get());
    EXPECT_EQ(x->thisEntGrp()->ckGetEntCn(), 0);
    // The line is added again because the second read of WorkDB left an empty database; without it
    // there would be nothing to place below.
    addLine(x->thisEntGrp(), {0, 0}, {10, 0});
    EXPECT_EQ(call("cmdAppendWorkDB", longArgs(2, {})).i4, -4);
    EXPECT_EQ(call("cmdAppendWorkDB", longArgs(1, {})).i4, -5);
    CZlBase* handed = x->GetZlBase();
    EXPECT_EQ(call("cmdAppendWorkDB_Old", longArgs(0, {})).i4, 0);
    // The facade gave the database to the placement command.
    EXPECT_EQ(x->GetZlBase(), nullptr);
    (void)handed;
    // Unlike the point requests, this member returns as soon as the placement has started. The
    // command is still current here, so the click below can be sent directly, without
    // whileWaiting.
    EXPECT_EQ(doc->ckGetCurrCmdID(), 1622u);
    // A click places the line.
    const int before = doc->thisEntGrp()->ckGetEntCn();
    clickAt({50, 50});
    spin(30);
    // The left side counts lines while before counts all entities, so the comparison holds as long
    // as the drawing contained nothing but lines before the click.
    EXPECT_EQ(countType(doc->thisEntGrp(), 1), before + 1);
    view->ckGetScreenImage().save(tvtest::artifactPath(QStringLiteral("automation_doc_placed.png")));
    // The facade still exists but its database went to the placement, so the answer is -3 as for
    // an empty one, not the -2 from the start.
    EXPECT_EQ(call("cmdAppendWorkDB", longArgs(0, {})).i4, -3);

    // The database facade is the document's own database.
    PVariant db = invokeDoc(doc, "DB", {}, PInvokeKind::Get);
    ASSERT_TRUE(db.obj);
    EXPECT_EQ(static_cast<CTvBaseX*>(db.obj.get())->GetZlBase(), base());
}

// Automation numbers differ from the internal ones. 1, 2 and 5 stand for 0, 1 and 4, 6 and 12 are
// the same on both sides, and 13 stands for internal 5, which a plain offset by one would give to
// 6.
TEST_F(DocObjectTest, PointModeNumbering) {
    struct Case {
        short automation;
        int internal;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {5, 4}, {6, 6}, {12, 12}, {13, 5}};
    _CKMVar::sm_iPmode = 2;
    // SetPointMode answers the mode it replaces, in automation numbering. The start value 2 is
    // reported as 3; after the first case sets 1, the second call reports 1, and so on.
    short previous = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.automation);
        EXPECT_EQ(call("SetPointMode", {PVariant::fromShort(c.automation)}).i2, previous);
        EXPECT_EQ(_CKMVar::sm_iPmode, c.internal);
        EXPECT_EQ(call("GetPointMode").i2, c.automation);
        previous = c.automation;
    }
    // 0 is not a valid automation number, so it can serve as the refusal. The internal mode stays
    // at 5, left by the last case, 13.
    for (short bad : {short(0), short(14), short(-1)}) {
        EXPECT_EQ(call("SetPointMode", {PVariant::fromShort(bad)}).i2, 0);
        EXPECT_EQ(_CKMVar::sm_iPmode, 5);
    }
}

TEST_F(DocObjectTest, PrintScaleAndLayoutValues) {
    // Sets a known scale first, so that a refused value can be shown to leave it untouched.
    EXPECT_TRUE(call("SetPrintScale", {PVariant::fromDouble(2.5)}).b);
    // Together with the accepted values below this brackets the range: 1e-6 and 1e15 still pass,
    // 1e-7 and 2e15 do not. NaN compares false with everything, so a check written as "too small
    // or too large" would let it through.
    for (double bad : {0.0, -1.0, 1e-7, 2e15, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(call("SetPrintScale", {PVariant::fromDouble(bad)}).b);
        EXPECT_EQ(call("GetPrintScale").r8, 2.5);
    }
    for (double good : {1e-6, 1e15, 1e-3, 1e7}) {
        EXPECT_TRUE(call("SetPrintScale", {PVariant::fromDouble(good)}).b);
        EXPECT_EQ(call("GetPrintScale").r8, good);
    }
    for (double bad : {0.0, -2.0, 1e16}) EXPECT_EQ(call("SetEnvPscale", {PVariant::fromDouble(bad)}).i2, 0);

    std::vector<double> org{9, 9};
    // Without a print origin the member answers FALSE but still writes zeros over the 9s, unlike
    // members that leave the caller's array alone on failure.
    call("ClearPrnSheet");
    EXPECT_FALSE(call("GetPrintOrgVt", {PVariant::refArray(&org)}).b);
    EXPECT_EQ(org, (std::vector<double>{0, 0}));
    call("SetPrintOrgVt", {PVariant::fromDouble(12), PVariant::fromDouble(-3)});
    EXPECT_TRUE(call("GetPrintOrgVt", {PVariant::refArray(&org)}).b);
    EXPECT_EQ(org, (std::vector<double>{12, -3}));

    // The angle counts while the sheet is shown at the print origin.
    base()->ckGetCZlEnv()->m_dwPrnFlag |= CZlEnv::PRN_SHEETDISP;
    EXPECT_TRUE(call("IsSheetInfoValid").b);
    EXPECT_TRUE(call("SetPrintAngle", {PVariant::fromDouble(90)}).b);
    // Scripts pass degrees while the database stores radians, so 90 is stored as pi/2 and
    // converted back when read.
    double stored = 0;
    base()->ckGetPrintAngle(&stored);
    EXPECT_NEAR(stored, M_PI / 2, 1e-12);
    EXPECT_NEAR(call("GetPrintAngle").r8, 90.0, 1e-9);
    call("ClearPrnSheet");
    EXPECT_FALSE(call("IsSheetInfoValid").b);
    // The type reads back as a switch: 0 stays 0, while 1 and 7 both read as 1.
    for (short t : {short(0), short(1), short(7)}) {
        call("SetPrintBaseType", {PVariant::fromShort(t)});
        EXPECT_EQ(call("GetPrintBaseType").i2, t != 0 ? 1 : 0) << t;
    }
}

TEST_F(DocObjectTest, OriginMoveIsOneUndoStep) {
    addLine(doc->thisEntGrp(), {10, 20}, {30, 20});
    std::vector<double> p{10, 20};
    // Moving the origin to (10, 20) shifts the entities the opposite way, so the line's start at
    // (10, 20) comes to (0, 0).
    EXPECT_EQ(call("SetOrigin", {PVariant::refArray(&p)}).i2, 1);
    auto* moved = dynamic_cast<CZlLine*>(doc->thisEntGrp()->ckGetEntAt(0));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->vt[0].x, 0, 1e-9);
    EXPECT_NEAR(moved->vt[0].y, 0, 1e-9);
    EXPECT_TRUE(doc->IsModified());
    doc->OnEditUndo();
    // The line is fetched from the group again, so the check does not rely on undo keeping the
    // same object alive.
    auto* back = dynamic_cast<CZlLine*>(doc->thisEntGrp()->ckGetEntAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->vt[0].x, 10, 1e-9);
    EXPECT_NEAR(back->vt[0].y, 20, 1e-9);
}

// Numbers a dialog would refuse (not finite, or out of its range) are refused by the members
// with their failure answer, and the drawing stays as it was.
TEST_F(DocObjectTest, NonFiniteOrOutOfRangeNumbersChangeNothing) {
    addLine(doc->thisEntGrp(), {10, 20}, {30, 20});
    call("SetPrintOrgVt", {PVariant::fromDouble(12), PVariant::fromDouble(-3)});
    EXPECT_TRUE(call("SetPrintAngle", {PVariant::fromDouble(30)}).b);
    // Cleared after the valid setup calls, which may have marked the drawing as changed. The
    // IsModified check at the end then speaks for the refused calls alone.
    doc->SetModifiedFlag(FALSE);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // The bad number sits in x in some pairs and in y in others, so each coordinate has to be
    // tested on its own; 2e15 is finite and fails by range alone.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{inf, 0}, {0, nan}, {-inf, 1}, {2e15, 0}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // The second corner q is valid, so ViewZoomRect has to refuse because of p.
        std::vector<double> p{x, y}, q{1, 1};
        EXPECT_EQ(call("SetOrigin", {PVariant::refArray(&p)}).i2, 0);
        // No answer is checked for this call; its refusal shows after the loop, where the print
        // origin must still be (12, -3).
        call("SetPrintOrgVt", {PVariant::fromDouble(x), PVariant::fromDouble(y)});
        EXPECT_EQ(call("ViewZoomRect", {PVariant::fromShort(-1), PVariant::refArray(&p), PVariant::refArray(&q),
                                        PVariant::fromBool(false)})
                      .i2,
                  0);
        const QString pic = QDir::temp().filePath(QStringLiteral("tvan-nonfinite.tvg"));
        EXPECT_FALSE(call("SavePic", {PVariant::fromString(pic), PVariant::refArray(&p), PVariant::fromBool(false)}).b);
        EXPECT_FALSE(QFileInfo::exists(pic));
    }
    // More than a full turn either way is refused like NaN and infinity, and the 30 degrees set
    // before must survive each attempt.
    for (double bad : {nan, inf, -inf, 361.0, -400.0}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(call("SetPrintAngle", {PVariant::fromDouble(bad)}).b);
        EXPECT_NEAR(call("GetPrintAngle").r8, 30.0, 1e-9);
    }
    auto* line = dynamic_cast<CZlLine*>(doc->thisEntGrp()->ckGetEntAt(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->vt[0].x, 10);
    EXPECT_EQ(line->vt[0].y, 20);
    std::vector<double> org{0, 0};
    EXPECT_TRUE(call("GetPrintOrgVt", {PVariant::refArray(&org)}).b);
    EXPECT_EQ(org, (std::vector<double>{12, -3}));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocObjectTest, NestedBlocksSeparateInOneUndoStep) {
    CZlEntGrp* root = doc->thisEntGrp();
    // Builds OUT holding a line and the block IN, which holds a line of its own. Each block gets
    // its contents and a ckReBuildGrpCnAr call before it is put into its parent.
    auto* inner = new CZlBlock(root);
    inner->m_strName = QStringLiteral("IN");
    inner->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {3, 4}), 1, 0, nullptr);
    inner->thisGrp()->ckReBuildGrpCnAr(0);
    auto* outer = new CZlBlock(root);
    outer->m_strName = QStringLiteral("OUT");
    outer->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {5, 5}, {6, 6}), 1, 0, nullptr);
    outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
    outer->thisGrp()->ckReBuildGrpCnAr(0);
    root->ckInc(outer, 1, 0, nullptr);
    addLine(root, {-1, -1}, {-2, -2});
    doc->SetModifiedFlag(FALSE);

    EXPECT_EQ(call("OpBlockSeparateAll", {PVariant::fromBool(false)}).i2, 1);
    // No block may remain at the top level. Separating OUT alone would bring IN up into the root
    // and leave a count of 1.
    EXPECT_EQ(countType(root, 99), 0);
    // Three lines: one from IN, one from OUT and the one that was loose from the start.
    EXPECT_EQ(root->ckGetEntCn(), 3);
    EXPECT_TRUE(doc->IsModified());
    doc->OnEditUndo();
    // One undo takes back both levels. The root again holds OUT and the loose line, hence 2
    // entities, and IN is not counted because it sits inside OUT.
    EXPECT_EQ(countType(doc->thisEntGrp(), 99), 1);
    EXPECT_EQ(doc->thisEntGrp()->ckGetEntCn(), 2);
    // Nothing to separate: 1, nothing changes.
    EXPECT_EQ(call("OpBlockSeparateAll", {PVariant::fromBool(true)}).i2, 1);
}

TEST_F(DocObjectTest, ViewsZoomAndSaveSwitch) {
    EXPECT_EQ(invokeDoc(doc, "ViewCount", {}, PInvokeKind::Get).i2, 1);
    EXPECT_EQ(invokeDoc(doc, "ActiveView", {}, PInvokeKind::Get).i2, 0);
    // The view argument is an index, with -1 meaning all views; 5 names no view and answers 0.
    EXPECT_EQ(call("ViewZoomAll", {PVariant::fromShort(-1), PVariant::fromBool(false)}).i2, 1);
    EXPECT_EQ(call("ViewZoomAll", {PVariant::fromShort(0), PVariant::fromBool(true)}).i2, 1);
    EXPECT_EQ(call("ViewZoomAll", {PVariant::fromShort(5), PVariant::fromBool(false)}).i2, 0);
    EXPECT_EQ(call("GetDocIndex").i2, 0);
    // A second window on the drawing: both views zoom for -1; the first is made active again.
    frame->OnCommand(ID_WINDOW_NEW, 0, nullptr);
    // Lets pending events run so that the new window is in place before views are counted.
    spin(50);
    ASSERT_EQ(invokeDoc(doc, "ViewCount", {}, PInvokeKind::Get).i2, 2);
    EXPECT_EQ(invokeDoc(doc, "ActiveView", {}, PInvokeKind::Get).i2, 1);
    EXPECT_EQ(call("ViewZoomAll", {PVariant::fromShort(-1), PVariant::fromBool(false)}).i2, 1);
    invokeDoc(doc, "ActiveView", {PVariant::fromShort(0)}, PInvokeKind::Put);
    spin(30);
    EXPECT_EQ(invokeDoc(doc, "ActiveView", {}, PInvokeKind::Get).i2, 0);
    // Assigning an index without a view is not an automation error, since invokeDoc accepts the
    // call; the active view simply stays at 0.
    invokeDoc(doc, "ActiveView", {PVariant::fromShort(7)}, PInvokeKind::Put);
    EXPECT_EQ(invokeDoc(doc, "ActiveView", {}, PInvokeKind::Get).i2, 0);
    QString path = QStringLiteral("kept");
    // The drawing has no file yet, so the answer is FALSE and the caller's string keeps its text.
    EXPECT_FALSE(call("GetPathName", {PVariant::refString(&path)}).b);
    EXPECT_EQ(path, QStringLiteral("kept"));

    // A save-as cancelled in the file chooser leaves the switch off; the script learns that
    // nothing was saved.
    auto prev = plat::setFileChooseHandler(
        [](const plat::FileChooseRequest&) -> std::optional<plat::FileChooseAnswer> { return std::nullopt; });
    addLine(doc->thisEntGrp(), {0, 0}, {1, 1});
    PVariant r;
    // Here the failure is an automation error and not a return value, so invoke is called directly
    // and its code compared.
    EXPECT_EQ(doc->invoke(QStringLiteral("SaveAs"), PInvokeKind::Method, {}, &r), plat::P_E_FAIL);
    spin(30);
    // Checked after events have run, and once more after the return to the default tool, so a
    // switch turned on late by either would be noticed.
    EXPECT_EQ(_CKMVar::szl_bOnActiveX, 0);
    doc->ckCmdToolDefault();
    spin(30);
    EXPECT_EQ(_CKMVar::szl_bOnActiveX, 0);
    plat::setFileChooseHandler(prev);
}

TEST_F(DocObjectTest, PaperSizeFromThePrinter) {
    kSetPrinterQuery(&tvprint::zilPrinterQuery);
    std::optional<tvprint::PrinterFacts> facts;
    // The source captures facts by reference: while the optional is empty there is no printer, and
    // assigning a4 below connects one without setting the source again.
    auto prev = tvprint::setPrinterSource([&] { return facts; });
    std::vector<double> size{-1, -1}, margins{-1, -1, -1, -1};
    // No printer: FALSE.
    EXPECT_FALSE(call("GetPrintPaperSize", {PVariant::refArray(&size), PVariant::refArray(&margins)}).b);
    tvprint::PrinterFacts a4;
    a4.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 6, 7, 8),
                            QPageLayout::Millimeter);
    a4.dpiX = a4.dpiY = 600;
    a4.papers = {{9, 2100, 2970}};
    facts = a4;
    // Margins too short: FALSE, nothing written.
    std::vector<double> shortMargins{-1, -1};
    // The size array is long enough but must stay untouched as well, so both lengths have to be
    // checked before anything is written.
    EXPECT_FALSE(call("GetPrintPaperSize", {PVariant::refArray(&size), PVariant::refArray(&shortMargins)}).b);
    EXPECT_EQ(size, (std::vector<double>{-1, -1}));
    EXPECT_TRUE(call("GetPrintPaperSize", {PVariant::refArray(&size), PVariant::refArray(&margins)}).b);
    // Smaller and larger side are compared, so the check holds whichever order width and height
    // come in.
    EXPECT_NEAR(std::min(size[0], size[1]), 210, 0.5);
    EXPECT_NEAR(std::max(size[0], size[1]), 297, 0.5);
    // Left, bottom, right, top.
    const double expected[4] = {5, 8, 7, 6};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(margins[size_t(i)], expected[i], 0.1) << i;
    tvprint::setPrinterSource(prev);
}

// A corner request waits for its own drawing: a click in another drawing's window is not its
// answer, the next click in its own window is.
TEST_F(DocObjectTest, CornerRequestIgnoresClicksInAnotherDrawing) {
    _CKMVar::sm_iPmode = 0;
    app.OnFileNew();
    spin(50);
    ASSERT_EQ(docs(app).size(), 2u);
    CZilDoc* other = docs(app)[0] == doc ? docs(app)[1] : docs(app)[0];
    CZilView* otherView = other->ckGetFirstView();
    ASSERT_NE(otherView, nullptr);
    // Tiling puts both drawings side by side, so that each can receive a click at its own place.
    frame->OnCommand(ID_WINDOW_TILE_VERT, 0, nullptr);
    spin(50);
    const int otherCount = other->thisEntGrp()->ckGetEntCn();

    double x = -7, y = -8;
    bool waitedThroughOtherClick = false;
    // Two clicks in sequence: the first goes to the other drawing, and 40 ms later the second
    // checks that the request is still open and answers it. The blocking call below keeps the
    // captured locals alive until then.
    QTimer::singleShot(0, [&] {
        CZilView* own = view;
        // clickAt maps through the view member, so it is switched for this one click and restored
        // before the next click and the onGrid comparisons.
        view = otherView;
        clickAt({20, 10});
        view = own;
        QTimer::singleShot(40, [&] {
            waitedThroughOtherClick = app.ckCurrentAutoWait() != 0;
            clickAt({30, 20});
        });
    });
    EXPECT_EQ(call("OpGetCorner", {PVariant::fromDouble(0), PVariant::fromDouble(0), PVariant::refDouble(&x),
                                   PVariant::refDouble(&y)})
                  .i2,
              1);
    EXPECT_TRUE(waitedThroughOtherClick);
    EXPECT_NEAR(x, onGrid({30, 20}).x, 1e-9);
    EXPECT_NEAR(y, onGrid({30, 20}).y, 1e-9);
    // The stray click must not have drawn anything in the other drawing either.
    EXPECT_EQ(other->thisEntGrp()->ckGetEntCn(), otherCount);
}

// Picture and symbol saves: a base point of the wrong length or an empty name writes nothing;
// the whole drawing takes the base point and the file's name; the selection's picture and
// symbol need a selection.
TEST_F(DocObjectTest, PictureAndSymbolSaves) {
    const QDir dir(m_home.path());
    addLine(doc->thisEntGrp(), {0, 0}, {10, 0});
    std::vector<double> shortBase{1};
    std::vector<double> at{5, 6};
    const QString whole = dir.filePath(QStringLiteral("whole.tvg"));
    EXPECT_FALSE(call("SavePic", {PVariant::fromString(whole), PVariant::refArray(&shortBase),
                                  PVariant::fromBool(false)})
                     .b);
    EXPECT_FALSE(call("SavePic", {PVariant::fromString(QString()), PVariant::refArray(&at), PVariant::fromBool(false)})
                     .b);
    EXPECT_FALSE(QFile::exists(whole));

    const QString part = dir.filePath(QStringLiteral("part.tvg"));
    const QString symb = dir.filePath(QStringLiteral("part.syd"));
    // The line was added but not selected, so both selection saves have to refuse, and no file may
    // appear.
    EXPECT_FALSE(
        call("SavePicSel", {PVariant::fromString(part), PVariant::refArray(&at), PVariant::fromBool(false)}).b);
    EXPECT_FALSE(call("SaveSymb", {PVariant::fromString(symb), PVariant::refArray(&at), PVariant::fromBool(false)}).b);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(symb));

    // Saving the whole drawing also changes the document: it takes the new path and the base point
    // (5, 6), and counts as unmodified afterwards.
    EXPECT_TRUE(call("SavePic", {PVariant::fromString(whole), PVariant::refArray(&at), PVariant::fromBool(false)}).b);
    EXPECT_TRUE(QFileInfo(whole).size() > 0);
    EXPECT_EQ(QFileInfo(doc->GetPathName()).fileName(), QStringLiteral("whole.tvg"));
    EXPECT_EQ(base()->theZlRef().m_vtBase.x, 5);
    EXPECT_EQ(base()->theZlRef().m_vtBase.y, 6);
    EXPECT_FALSE(doc->IsModified());

    // A click on the line selects it.
    clickAt({5, 0});
    spin(30);
    ASSERT_EQ(doc->thisEntGrp()->ckGetSelCn(), 1);
    EXPECT_TRUE(call("SavePicSel", {PVariant::fromString(part), PVariant::refArray(&at), PVariant::fromBool(false)}).b);
    EXPECT_TRUE(call("SaveSymb", {PVariant::fromString(symb), PVariant::refArray(&at), PVariant::fromBool(false)}).b);
    EXPECT_TRUE(QFileInfo(part).size() > 0);
    EXPECT_TRUE(QFileInfo(symb).size() > 0);
    // The selection's picture leaves the drawing's own file name.
    EXPECT_EQ(QFileInfo(doc->GetPathName()).fileName(), QStringLiteral("whole.tvg"));
}

// A closed drawing that a client still holds stays a valid object: its requests start nothing
// and answer -1, and it goes (with its database) when the last reference is dropped.
TEST_F(DocObjectTest, ClosedDocumentLivesUntilItsLastReference) {
    // This reference keeps the document object alive once the program has closed the drawing;
    // without it the later calls through doc would reach a destroyed object.
    PDispRef held(doc);
    PVariant db = invokeDoc(doc, "DB", {}, PInvokeKind::Get);
    ASSERT_NE(db.obj.get(), nullptr);
    auto* dbx = dynamic_cast<CTvBaseX*>(db.obj.get());
    ASSERT_NE(dbx, nullptr);
    PDispRef facade(dbx);
    // Drops the variant's reference, leaving facade as the test's own hold on the database object.
    db = PVariant();

    call("QuitDB", {PVariant::fromBool(false)});
    // The drawing may close some time after QuitDB returns, so events are run until the program no
    // longer lists it, for at most 10 seconds.
    tvtest::spinUntil([&] { return !app.ckIsValidZilDoc(doc); }, 10000);
    ASSERT_FALSE(app.ckIsValidZilDoc(doc));
    EXPECT_TRUE(doc->ckIsReleased());
    // The one reference left is held; holding the database facade does not count as holding the
    // document.
    EXPECT_EQ(doc->ckRefCount(), 1u);
    EXPECT_NE(dbx->GetZlBase(), nullptr);

    double x = 3, y = 4;
    EXPECT_EQ(call("OpGetPoint", {PVariant::refDouble(&x), PVariant::refDouble(&y)}).i2, -1);
    EXPECT_EQ(invokeDoc(doc, "ViewCount", {}, PInvokeKind::Get).i2, 0);
    EXPECT_EQ(call("GetDocIndex").i2, -1);

    held = PDispRef();
    // The object went with the last reference, so the pointer is cleared before TearDown passes it
    // on.
    doc = nullptr;
    // The facade outlives the database it stood for, and its pointer has to be cleared rather than
    // left dangling.
    EXPECT_EQ(dbx->GetZlBase(), nullptr);
}

// Entity objects and outlines that a script keeps after its document closed: every entity
// member answers its failure value and touches nothing (the sanitizer build checks the memory),
// the outline keeps its own copies.
TEST_F(DocObjectTest, EntityObjectsOutliveTheirDocument) {
    addLine(base()->thisEntGrp(), {0, 0}, {30, 40});
    PDispRef held(doc);
    // adopt is used for objects created on the spot, the plain constructor for objects such as doc
    // that others already hold.
    PDispRef ent = PDispRef::adopt(CxEntity::s_ckCreateRefObj(base(), 0));
    ASSERT_TRUE(ent);
    PDispRef outline = PDispRef::adopt(new CxSubEntGrp);
    EXPECT_EQ(invokeDoc(outline.get(), "AddObj", {PVariant::fromObject(ent)}).i4, 0);
    EXPECT_EQ(invokeDoc(ent.get(), "EntType", {}, PInvokeKind::Get).i2, 1);

    call("QuitDB", {PVariant::fromBool(false)});
    tvtest::spinUntil([&] { return !app.ckIsValidZilDoc(doc); }, 10000);
    ASSERT_FALSE(app.ckIsValidZilDoc(doc));
    // Unlike the test before, the document itself is destroyed here before the entity object is
    // used, so its members have no database left to reach.
    held = PDispRef();
    doc = nullptr;
    auto* x = static_cast<CxEntity*>(ent.get());
    EXPECT_EQ(x->ckGetBase(), nullptr);

    const plat::PClassInfo& info = x->ckClassInfo();
    // Walks the member table and builds arguments from each parameter's declared kind, so a new
    // member is covered without a change here unless its failure value differs from -1. All output
    // arguments start with recognisable values, which makes a stray write visible.
    for (size_t i = 0; i < info.members.size(); ++i) {
        const plat::PMember& m = info.members[i];
        std::vector<double> arr(16, -7.0);
        double d = -7.0;
        int16_t s = -7;
        QString str = QStringLiteral("keep");
        std::vector<PVariant> args;
        for (int k = 0; k < m.paramCount; ++k) {
            switch (m.params[size_t(k)].kind) {
            case plat::PKind::Short: args.push_back(PVariant::fromShort(1)); break;
            case plat::PKind::Double: args.push_back(PVariant::fromDouble(1.0)); break;
            case plat::PKind::String: args.push_back(PVariant::fromString(QStringLiteral("n"))); break;
            case plat::PKind::Object: args.push_back(PVariant::fromObject(PDispRef::adopt(new CxPropAr))); break;
            case plat::PKind::OutShort: args.push_back(PVariant::refShort(&s)); break;
            case plat::PKind::OutDouble: args.push_back(PVariant::refDouble(&d)); break;
            case plat::PKind::OutString: args.push_back(PVariant::refString(&str)); break;
            // Remaining kinds get an array of 16 numbers, which is passed by reference and
            // compared after the call.
            default: args.push_back(PVariant::refArray(&arr)); break;
            }
        }
        // Methods are called, and other members are read as properties; setters are not exercised.
        const PVariant r = invokeDoc(x, m.name, args, m.access == plat::PAccess::Method ? PInvokeKind::Method : PInvokeKind::Get);
        const QLatin1String name(m.name);
        // Failure values depend on the result type: FALSE for the flag, 0 for the type and -1
        // elsewhere. GetPropArray reports its -1 through the short output argument, so s is
        // checked instead of r.
        if (name == QLatin1String("IsSelected"))
            EXPECT_FALSE(r.b);
        else if (name == QLatin1String("EntType"))
            EXPECT_EQ(r.i2, 0);
        else if (name == QLatin1String("Id"))
            EXPECT_EQ(r.i4, -1);
        else if (name == QLatin1String("GetPropArray"))
            EXPECT_EQ(s, -1);
        else
            EXPECT_EQ(r.i2, -1) << m.name;
        EXPECT_EQ(arr, std::vector<double>(16, -7.0)) << m.name;
        EXPECT_EQ(d, -7.0) << m.name;
        EXPECT_EQ(str, QStringLiteral("keep")) << m.name;
    }
    EXPECT_EQ(invokeDoc(outline.get(), "AddObj", {PVariant::fromObject(ent)}).i4, -1);
    // Still the length of the line from (0, 0) to (30, 40), which is 50, although the entity and
    // its document are gone.
    EXPECT_NEAR(invokeDoc(outline.get(), "CalLength").r8, 50.0, 1e-9);
}

// A quit while a point request waits answers 0, and the quit still ends the event loop.
TEST_F(DocObjectTest, QuitWhileWaitingAnswersZero) {
    int result = -1;
    double x = 3, y = 4;
    // The request is made from inside exec, so its wait is nested in the main loop. The inner
    // timer quits 20 ms later, while the request is waiting, and both loops have to end.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::quit(); });
        result = call("OpGetPoint", {PVariant::refDouble(&x), PVariant::refDouble(&y)}).i2;
    });
    // A watchdog, gone with the test: it fails rather than hangs when the quit is lost.
    bool watchdog = false;
    // A local timer and not a singleShot, which would still be pending after the test and could
    // end a later test's loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        watchdog = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    // quit ends the loop with 0 and the watchdog with 1, so the return code shows which of them
    // ended it.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(watchdog);
    // result starts at -1, so 0 proves that the call returned and was not just cut off.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(app.ckCurrentAutoWait(), 0);
}
