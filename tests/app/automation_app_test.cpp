// The Application object: its member table, window edges, open options, texts of automation
// commands, documents, file attributes and properties without opening, geometry helpers,
// printer defaults and message boxes.

#include "start_support.h"

#include "app/automation_app.h"
#include "app/program_doc.h"
#include "automation/entity_x.h"
#include "automation/prop_ar_x.h"
#include "cmd/app/printer_query.h"
#include "cmd/ops/core/operate.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/head.h"
#include "db/core/int_array.h"
#include "db/core/head_rec.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "platform/file.h"

#include <QFile>
#include <QPageLayout>
#include <QTimer>
#include <QPageSize>

#include <cmath>

using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;
using tvtest::StartApp;
using tvtest::StartTest;

namespace {

// The returned reference is the only one, so assigning an empty PDispRef destroys the object; the
// lock count checks and the tests of program end rely on that.
PDispRef newAppObj() { return PDispRef::adopt(new CDUdavUdaAppObj); }

// Calls a member by name; fails the test on an automation error.
PVariant call(PDispRef& obj, const char* name, std::vector<PVariant> args = {},
              PInvokeKind kind = PInvokeKind::Method) {
    // An automation error is recorded but does not stop the test: the caller goes on with whatever
    // r holds. Members that must fail with an error are therefore invoked directly and not through
    // here.
    PVariant r;
    EXPECT_EQ(obj->invoke(QString::fromLatin1(name), kind, args, &r), plat::P_S_OK) << name;
    return r;
}
PVariant getProp(PDispRef& obj, const char* name) { return call(obj, name, {}, PInvokeKind::Get); }
void putProp(PDispRef& obj, const char* name, PVariant v) { call(obj, name, {std::move(v)}, PInvokeKind::Put); }

// The variant points at the caller's vector. Members write their results into it, so the vector
// must be a named variable that outlives the call.
PVariant pt(std::vector<double>& v) { return PVariant::refArray(&v); }

// A drawing file with a creation date, names and two properties.
QString writeDrawing(const QString& path, int32_t created) {
    CZlBase db(1);
    // The date is packed as years since 1900, month and day: 1130702 is 113, 07, 02 and reads back
    // as 2013/ 7/ 2.
    db.theZlFileAtt().m_iCreated = created;
    // Later tests count on exactly these two items and change one of them; the drawing gets no
    // entities.
    db.theZlProp().ckAddItem(u"部品", u"ボルト");
    db.theZlProp().ckAddItem(u"材質", u"SS400");
    plat::CFile file(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
    plat::CArchive ar(&file, plat::CArchive::store);
    db.ckWrite(ar);
    // The archive buffers its output, so it is closed before the file it writes to.
    ar.Close();
    file.Close();
    return path;
}

tvprint::PrinterFacts virtualA4() {
    tvprint::PrinterFacts f;
    f.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                           QPageLayout::Millimeter);
    f.dpiX = f.dpiY = 600;
    // Paper 9 is A4 with its size in tenths of a millimetre, 2100 by 2970. Stating the facts here
    // keeps the printer test independent of the printers of the machine.
    f.papers = {{9, 2100, 2970}};
    return f;
}

} // namespace

TEST(AutomationApplication, MemberTableInOrder) {
    const char* names[] = {
        "ActiveDocument", "NewDocument", "cmdEnable", "Caption", "Left", "Top", "Width", "Height", "Enable",
        "Visible", "DocCount", "GetOpenOmit", "OpenInitDlg", "LoadEnv", "LoadDef", "LoadLayer", "SepSymb", "Quit",
        "errorMess", "MsgBox", "PrintBox", "SetStatLine", "ResetCmdName", "ResetStatLine", "GetDocument",
        "GetFilePropArray", "SetFilePropArray", "OpenFile", "NewPropArray", "CalAngle3P", "CalCirc2PR",
        "CalCirc2TP", "CalCirc2TR", "CalCirc3P", "CalCirc3T", "CalCircTCp", "CalCircTPR", "CalLine2T",
        "CalLineTP", "CalCsPoint2L", "SetPrintPaperSize", "SetPrintPaperOrient", "SetPrintDeviceName",
        "SetPrompt", "ResetPrompt", "SetCmdName", "GetDrawingNameEx", "GetProjectNameEx", "GetCommentStrEx",
        "GetCreateTimeEx", "GetModifiTimeEx", "GetEntStringAll", "FindEntString"};
    PDispRef app = newAppObj();
    // The dispatch ids are the positions in this list counted from 1, so a member inserted in the
    // middle would shift the ids of all that follow. The size check catches a member added at the
    // end.
    ASSERT_EQ(CDUdavUdaAppObj::s_info.members.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(app->GetIDsOfNames(QString::fromLatin1(names[i])), LONG(i + 1)) << names[i];
        // Names are found regardless of case, as automation clients expect.
        EXPECT_EQ(app->GetIDsOfNames(QString::fromLatin1(names[i]).toUpper()), LONG(i + 1)) << names[i];
    }
    // Read-only properties refuse a write; a wrong kind fails before the member runs.
    std::vector<PVariant> one{PVariant::fromShort(1)};
    // Id 11 is DocCount, the eleventh name, which can only be read.
    EXPECT_EQ(app->invoke(11, PInvokeKind::Put, one, nullptr), plat::P_E_MEMBERNOTFOUND);
    // SetStatLine takes a string, and a double is not converted to one.
    std::vector<PVariant> wrong{PVariant::fromDouble(1.0)};
    EXPECT_EQ(app->invoke(QStringLiteral("SetStatLine"), PInvokeKind::Method, wrong, nullptr),
              plat::P_E_TYPEMISMATCH);
    // The application object holds one lock for as long as it lives. The count of exactly 1 also
    // requires that no earlier test left an object behind.
    EXPECT_EQ(duOleLockCount(), 1);
    app = PDispRef();
    EXPECT_EQ(duOleLockCount(), 0);
}

TEST(AutomationApplication, CircleThroughTwoPointsWithRadius) {
    PDispRef app = newAppObj();
    // The same figures are run from a thousandth to ten million times their size, with tolerances
    // scaled alike, so an absolute tolerance inside the calculation would show up.
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        // In the last case the chord from (0, 0) to (0, 2) has half length 1, so with radius 2 the
        // centre lies sqrt(4 - 1) from the midpoint (0, 1). Of the two sides the left one is
        // expected: (-sqrt(3), 1).
        struct Case {
            double x1, y1, x2, y2, r;
            short expect;
            double cx, cy; // centre when found
        } cases[] = {
            {0, 0, 2, 0, 1, 1, 1, 0},      // one diameter apart: the midpoint
            {0, 0, 0, 0, 1, 0, 0, 0},      // equal points
            {0, 0, 3, 0, 1, 0, 0, 0},      // farther apart than the diameter
            {0, 0, 2, 0, 1e-7, 0, 0, 0},   // radius below the range (scaled below)
            {0, 0, 0, 2, 2, 1, -std::sqrt(3.0), 1}, // left of p1 -> p2
        };
        for (const Case& c : cases) {
            // The radius that is too small is not scaled: at a scale of 1e7 it would grow to 1 and
            // no longer be below the range.
            const double r = c.r < 1e-6 ? 1e-7 : c.r * s;
            std::vector<double> p1{c.x1 * s, c.y1 * s}, p2{c.x2 * s, c.y2 * s}, centre{-99, -99};
            PVariant res = call(app, "CalCirc2PR", {pt(p1), pt(p2), PVariant::fromDouble(r), pt(centre)});
            EXPECT_EQ(res.i2, c.expect) << s << " " << c.x2;
            if (c.expect) {
                EXPECT_NEAR(centre[0], c.cx * s, 1e-9 * s);
                EXPECT_NEAR(centre[1], c.cy * s, 1e-9 * s);
            }
        }
    }
    // A point argument of two doubles where the member needs them is fine; one double, another
    // kind, or a radius above 1e15 counts as missing and nothing is written.
    std::vector<double> p1{0, 0}, p2{2, 0}, shortCentre{7}, centre{7, 7};
    // The four argument lists each spoil one argument: an output array with room for one double, a
    // reference to a single double, a plain double in place of a point, and a radius of 2e15.
    double scalar = 5;
    const std::vector<std::vector<PVariant>> missing = {
        {pt(p1), pt(p2), PVariant::fromDouble(1), pt(shortCentre)},
        {pt(p1), PVariant::refDouble(&scalar), PVariant::fromDouble(1), pt(centre)},
        {pt(p1), PVariant::fromDouble(2), PVariant::fromDouble(1), pt(centre)},
        {pt(p1), pt(p2), PVariant::fromDouble(2e15), pt(centre)},
    };
    // A missing argument is no automation error. The call itself succeeds, which the helper
    // checks, and the member answers 0.
    for (const auto& args : missing)
        EXPECT_EQ(call(app, "CalCirc2PR", args).i2, 0);
    EXPECT_EQ(shortCentre, std::vector<double>{7});
    EXPECT_EQ(centre, (std::vector<double>{7, 7}));
    EXPECT_EQ(scalar, 5);
}

TEST(AutomationApplication, AngleCircleAndCrossingFromPoints) {
    PDispRef app = newAppObj();
    for (double s : {1e-3, 1.0, 1e7}) {
        // Seen from o, a lies to the right and b straight above. The angle runs counter-clockwise
        // from the second point to the third, hence 90 one way and 270 the other, never -90.
        std::vector<double> o{s, s}, a{3 * s, s}, b{s, 4 * s}, far{9 * s, s};
        EXPECT_NEAR(call(app, "CalAngle3P", {pt(o), pt(a), pt(b)}).r8, 90.0, 1e-9);
        EXPECT_NEAR(call(app, "CalAngle3P", {pt(o), pt(b), pt(a)}).r8, 270.0, 1e-9);
        EXPECT_EQ(call(app, "CalAngle3P", {pt(o), pt(a), pt(far)}).r8, 0.0); // same direction
        // With one coordinate the point counts as missing and the answer is 0, the same as for two
        // points in one direction; a client cannot tell these apart by the result.
        std::vector<double> tiny{1};
        EXPECT_EQ(call(app, "CalAngle3P", {pt(o), pt(tiny), pt(b)}).r8, 0.0);

        // Three points on a circle about (s, 2s) of radius 5s; the centre and radius written back.
        std::vector<double> p1{6 * s, 2 * s}, p2{s, 7 * s}, p3{-2 * s, -2 * s}, centre{0, 0};
        double r = 0;
        // From the centre (s, 2s) the points lie at (5s, 0), (0, 5s) and (-3s, -4s), each 5s away.
        ASSERT_EQ(call(app, "CalCirc3P", {pt(p1), pt(p2), pt(p3), pt(centre), PVariant::refDouble(&r)}).i2, 1);
        EXPECT_NEAR(centre[0], s, 1e-9 * s);
        EXPECT_NEAR(centre[1], 2 * s, 1e-9 * s);
        EXPECT_NEAR(r, 5 * s, 1e-9 * s);
        // Three points on one line have no circle through them.
        std::vector<double> q1{0, 0}, q2{s, s}, q3{2 * s, 2 * s};
        EXPECT_EQ(call(app, "CalCirc3P", {pt(q1), pt(q2), pt(q3), pt(centre), PVariant::refDouble(&r)}).i2, 0);

        // The diagonals of a square with side 2s cross in its middle, (s, s).
        std::vector<double> a1{0, 0}, a2{2 * s, 2 * s}, b1{0, 2 * s}, b2{2 * s, 0}, cross{0, 0};
        ASSERT_EQ(call(app, "CalCsPoint2L", {pt(a1), pt(a2), pt(b1), pt(b2), pt(cross)}).i2, 1);
        EXPECT_NEAR(cross[0], s, 1e-9 * s);
        EXPECT_NEAR(cross[1], s, 1e-9 * s);
        // This line runs in direction (2s, 2s) like the first one, so the two are parallel and
        // have no crossing.
        std::vector<double> c1{0, s}, c2{2 * s, 3 * s};
        EXPECT_EQ(call(app, "CalCsPoint2L", {pt(a1), pt(a2), pt(c1), pt(c2), pt(cross)}).i2, 0);
    }
}

TEST(AutomationApplication, TangentsNeedAValidEntityOfACurveKind) {
    PDispRef app = newAppObj();
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        auto* circle = new CZlCirc();
        circle->vc = {0, 0};
        circle->r = 5 * s;
        db.thisEntGrp()->ckInc(circle, 1, 0, nullptr);
        // The reference object names the entity by its database and index 0, which is why deleting
        // the entity further down makes it invalid.
        PDispRef ent = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
        ASSERT_TRUE(ent);
        // The line from (10s, 0) touching the circle near its top: touching point (2.5s, 4.33s).
        std::vector<double> through{10 * s, 0}, pick{0, 5 * s}, touch{-1, -1};
        // For a circle of radius 5 and a point at distance 10, the touching point has x = 25 / 10
        // = 2.5 and y = sqrt(25 - 6.25) = sqrt(18.75). A second tangent touches at -y; the pick
        // point above the circle selects the upper one.
        ASSERT_EQ(call(app, "CalLineTP", {pt(through), pt(pick), PVariant::fromObject(ent), pt(touch)}).i2, 1);
        EXPECT_NEAR(touch[0], 2.5 * s, 1e-6 * s);
        EXPECT_NEAR(touch[1], std::sqrt(18.75) * s, 1e-6 * s);
        // The radius of the circle about (10s, 0) touching the circle near (5s, 0).
        std::vector<double> centre{10 * s, 0}, near{4 * s, s};
        double r = 0;
        // The circle about (10s, 0) can touch the near side with radius 5s or the far side with
        // 15s. The pick point (4s, s) asks for the near side.
        ASSERT_EQ(call(app, "CalCircTCp", {pt(centre), pt(near), PVariant::fromObject(ent), PVariant::refDouble(&r)})
                      .i2,
                  1);
        EXPECT_NEAR(r, 5 * s, 1e-6 * s);
        // Not an entity object, a property list, or an entity no longer at its index: missing.
        PDispRef props = PDispRef::adopt(new CxPropAr);
        // These values must survive the bad calls: an output is written only when the construction
        // succeeds.
        std::vector<double> untouched{-1, -1};
        for (const PVariant& bad : {PVariant::fromLong(0), PVariant::fromObject(props), PVariant()})
            EXPECT_EQ(call(app, "CalLineTP", {pt(through), pt(pick), bad, pt(untouched)}).i2, 0);
        CKIntAr only;
        only.kInc(0);
        // After the deletion ent is still a live object, but no entity stands at its index, so the
        // call has to notice that by itself and answer 0.
        ASSERT_EQ(db.thisEntGrp()->ckCmdDel(&only, 0, nullptr, 0), 1);
        EXPECT_EQ(call(app, "CalLineTP", {pt(through), pt(pick), PVariant::fromObject(ent), pt(untouched)}).i2, 0);
        EXPECT_EQ(untouched, (std::vector<double>{-1, -1}));
    }
}

TEST(AutomationApplication, TextsOfAutomationCommands) {
    PDispRef app = newAppObj();
    // The texts and flags are static and shared by the whole process, so the flags are saved here
    // and put back at the end, with the texts cleared, for the tests that follow.
    const unsigned saved = CKOxDa::sm_uAttrMsgX;
    EXPECT_EQ(saved & 0x0C000000u, 0x0C000000u);
    call(app, "SetStatLine", {PVariant::fromString(QStringLiteral("点を指示"))});
    EXPECT_EQ(CKOxDa::sm_csMsgSTEP, QStringLiteral("点を指示"));
    // Each text has a flag that says whether it is in use: 0x01000000 for the status line,
    // 0x02000000 for the prompt and the pair 0x0C000000 for the command names. Setting a text
    // raises its flag and resetting lowers it.
    EXPECT_TRUE(CKOxDa::sm_uAttrMsgX & 0x01000000u);
    call(app, "ResetStatLine");
    EXPECT_FALSE(CKOxDa::sm_uAttrMsgX & 0x01000000u);
    EXPECT_EQ(CKOxDa::sm_csMsgSTEP, QStringLiteral("点を指示")); // kept, no longer used
    call(app, "SetPrompt", {PVariant::fromString(QStringLiteral("p"))});
    EXPECT_TRUE(CKOxDa::sm_uAttrMsgX & 0x02000000u);
    call(app, "ResetPrompt");
    EXPECT_FALSE(CKOxDa::sm_uAttrMsgX & 0x02000000u);
    call(app, "ResetCmdName");
    // Both command name bits fall together here and rise together in SetCmdName, which sets two
    // texts in one call.
    EXPECT_EQ(CKOxDa::sm_uAttrMsgX & 0x0C000000u, 0u);
    call(app, "SetCmdName", {PVariant::fromString(QStringLiteral("c")), PVariant::fromString(QStringLiteral("m"))});
    EXPECT_EQ(CKOxDa::sm_uAttrMsgX & 0x0C000000u, 0x0C000000u);
    EXPECT_EQ(CKOxDa::sm_csMsgCMD, QStringLiteral("c"));
    EXPECT_EQ(CKOxDa::sm_csMsgSCMD, QStringLiteral("m"));
    EXPECT_EQ(CKOxDa::sm_uAttrOpX, 0x50000000u);
    CKOxDa::sm_uAttrMsgX = saved;
    CKOxDa::sm_csMsgSTEP.clear();
    CKOxDa::sm_csMsgPROMPT.clear();
    CKOxDa::sm_csMsgCMD.clear();
    CKOxDa::sm_csMsgSCMD.clear();
}

TEST(AutomationApplication, OpenOptionSwitches) {
    PDispRef app = newAppObj();
    // LoadEnv shows only bit 0 of this value. Writing false must turn 3 into 2 and not 0, or the
    // setting in bit 1 would be lost.
    ASSERT_EQ(_CKMVar::szl_bLoadEnv, 3);
    EXPECT_TRUE(getProp(app, "LoadEnv").b);
    putProp(app, "LoadEnv", PVariant::fromBool(false));
    EXPECT_EQ(_CKMVar::szl_bLoadEnv, 2); // bit 1 kept
    EXPECT_FALSE(getProp(app, "LoadEnv").b);
    // A long is accepted for a boolean property and converted.
    putProp(app, "LoadEnv", PVariant::fromLong(1));
    EXPECT_EQ(_CKMVar::szl_bLoadEnv, 3);
    // Unlike LoadEnv these use the whole integer, so a write gives exactly 0 or 1.
    const struct {
        const char* name;
        int* value;
        int initial;
    } switches[] = {{"OpenInitDlg", &_CKMVar::szl_bOpenSetDlg, 0},
                    {"LoadDef", &_CKMVar::szl_bLoadDef, 1},
                    {"LoadLayer", &_CKMVar::szl_bLoadLayer, 1},
                    {"SepSymb", &_CKMVar::szl_bSepSymb, 0}};
    for (const auto& sw : switches) {
        EXPECT_EQ(getProp(app, sw.name).b, sw.initial != 0) << sw.name;
        // Each switch is flipped and then put back, so the test leaves the shared settings as it
        // found them.
        putProp(app, sw.name, PVariant::fromBool(!sw.initial));
        EXPECT_EQ(*sw.value, sw.initial ? 0 : 1) << sw.name;
        putProp(app, sw.name, PVariant::fromBool(sw.initial));
        EXPECT_EQ(*sw.value, sw.initial) << sw.name;
    }
}

TEST_F(StartTest, AutomationWindowDocumentsAndBoxes) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.ckGetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->show();
    // The starting figures for the checks below: moving the left edge by 10 with the right edge
    // fixed makes the width 800 - 10 = 790.
    frame->setGeometry(100, 80, 800, 600);
    PDispRef obj = newAppObj();

    // Left moves the left edge only; Width ignores 0 and negative values.
    const short left = getProp(obj, "Left").i2;
    const int right = frame->geometry().right();
    putProp(obj, "Left", PVariant::fromShort(short(left + 10)));
    EXPECT_EQ(frame->geometry().left(), left + 10);
    EXPECT_EQ(frame->geometry().right(), right);
    EXPECT_EQ(getProp(obj, "Width").i2, 790);
    for (short w : {short(0), short(-5)}) {
        putProp(obj, "Width", PVariant::fromShort(w));
        EXPECT_EQ(frame->geometry().width(), 790);
    }
    const int bottom = frame->geometry().bottom();
    // Raising the top edge by 20 keeps the bottom edge, so the window grows in height instead of
    // moving.
    putProp(obj, "Top", PVariant::fromShort(short(frame->geometry().top() - 20)));
    EXPECT_EQ(frame->geometry().bottom(), bottom);
    putProp(obj, "Height", PVariant::fromShort(300));
    EXPECT_EQ(getProp(obj, "Height").i2, 300);
    putProp(obj, "Caption", PVariant::fromString(QStringLiteral("図面")));
    // An empty caption is ignored, so the previous one is still there.
    putProp(obj, "Caption", PVariant::fromString(QString()));
    EXPECT_EQ(getProp(obj, "Caption").str, QStringLiteral("図面"));
    putProp(obj, "Enable", PVariant::fromBool(false));
    EXPECT_FALSE(getProp(obj, "Enable").b);
    putProp(obj, "Enable", PVariant::fromBool(true));
    // cmdEnable is read after Enable was set back to true, and must be true as well.
    EXPECT_TRUE(getProp(obj, "cmdEnable").b);

    // Documents: the one of the start, then none, then ActiveDocument makes one.
    EXPECT_EQ(getProp(obj, "DocCount").i2, 1);
    PVariant first = call(obj, "GetDocument", {PVariant::fromShort(0)});
    ASSERT_TRUE(first.obj);
    EXPECT_TRUE(first.obj->ckIsKindOf("CDudavUdaDoc"));
    // An index past the last document gives an empty object and no automation error.
    EXPECT_FALSE(call(obj, "GetDocument", {PVariant::fromShort(1)}).obj);
    // The variant's reference to the document is dropped before the documents are closed.
    first = PVariant();
    // Without the modified flag, closing does not stop to ask about saving.
    for (CZilDoc* doc : docs(app)) doc->SetModifiedFlag(FALSE);
    app.CloseAllDocuments(FALSE);
    spin();
    ASSERT_EQ(app.ckGetDocCn(), 0);
    {
        // Reading this property has a side effect: with no document open it creates one. The
        // second read below must return the same object and leave the count at 1.
        PVariant active = getProp(obj, "ActiveDocument");
        ASSERT_TRUE(active.obj);
        EXPECT_TRUE(active.obj->ckIsKindOf("CDudavUdaDoc"));
        EXPECT_EQ(app.ckGetDocCn(), 1);
        EXPECT_EQ(dynamic_cast<CDudavUdaDoc*>(docs(app)[0]), static_cast<CDudavUdaDoc*>(active.obj.get()));
        PVariant again = getProp(obj, "ActiveDocument");
        EXPECT_EQ(again.obj.get(), active.obj.get());
        EXPECT_EQ(app.ckGetDocCn(), 1);
        // NewDocument is read like a property too, but each read adds a document, so the count
        // goes to 2.
        PVariant added = getProp(obj, "NewDocument");
        ASSERT_TRUE(added.obj);
        EXPECT_NE(added.obj.get(), active.obj.get());
        EXPECT_EQ(getProp(obj, "DocCount").i2, 2);
    }

    // Message boxes through the platform hook.
    EXPECT_EQ(call(obj, "MsgBox", {PVariant::fromString(QStringLiteral("続けますか")), PVariant::fromLong(MB_YESNO)}).i4,
              IDNO);
    call(obj, "errorMess", {PVariant::fromString(QStringLiteral("題")), PVariant::fromString(QStringLiteral("本文"))});
    call(obj, "PrintBox", {PVariant::fromString(QStringLiteral("印刷"))});
    // The boxes are recorded in the order of the calls: MsgBox, errorMess, PrintBox. The hook
    // answers them, so nothing waits for a user.
    ASSERT_EQ(m_boxes.requests().size(), 3u);
    EXPECT_EQ(m_boxes.requests()[0].type, UINT(MB_YESNO));
    EXPECT_EQ(m_boxes.requests()[1].caption, QStringLiteral("題"));
    EXPECT_EQ(m_boxes.requests()[1].text, QStringLiteral("本文"));
    EXPECT_EQ(m_boxes.requests()[2].type, UINT(MB_OK));

    // Opening: the automation switch is on only inside the call.
    const QString drawing = writeDrawing(m_home.path() + QStringLiteral("/auto.tvg"), 1130702);
    EXPECT_TRUE(call(obj, "OpenFile", {PVariant::fromString(drawing)}).b);
    // The switch must be back at 0 after a successful open and, below, after failed ones too;
    // otherwise later work by the user would run as if automation had asked for it.
    EXPECT_EQ(_CKMVar::szl_bOnActiveX, 0);
    // Files opened by a client do not appear in the user's list of recent files.
    EXPECT_FALSE(app.ckGetRecentFiles().contains(drawing));
    EXPECT_FALSE(call(obj, "OpenFile", {PVariant::fromString(m_home.path() + QStringLiteral("/none.tvg"))}).b);
    EXPECT_FALSE(call(obj, "OpenFile", {PVariant::fromString(QString())}).b);
    EXPECT_EQ(_CKMVar::szl_bOnActiveX, 0);
    // The drawing took the place of the empty active one.
    EXPECT_EQ(getProp(obj, "DocCount").i2, 2);

    // The automation object is let go before the application is wound up, since a client's object
    // can keep the program alive.
    obj = PDispRef();
    finish(app);
}

TEST_F(StartTest, AutomationFileAttributesAndProperties) {
    // No application is started here: these members work on files alone.
    PDispRef obj = newAppObj();
    const QString drawing = writeDrawing(m_home.path() + QStringLiteral("/att.tvg"), 1130702);
    const QString text = m_home.path() + QStringLiteral("/note.tvg");
    {
        // The file has the extension of a drawing but not its content, so the failures below come
        // from reading it and not from its name.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a drawing at all");
    }
    // Month and day are padded with a space to two places.
    EXPECT_EQ(call(obj, "GetCreateTimeEx", {PVariant::fromString(drawing)}).str, QStringLiteral("2013/ 7/ 2"));
    // Something that is not a drawing, a missing file and an empty name all give an empty text and
    // no automation error.
    for (const QString& bad : {text, m_home.path() + QStringLiteral("/none.tvg"), QString()}) {
        EXPECT_EQ(call(obj, "GetCreateTimeEx", {PVariant::fromString(bad)}).str, QString());
        EXPECT_EQ(call(obj, "GetDrawingNameEx", {PVariant::fromString(bad)}).str, QString());
    }

    // Properties read without opening, changed and written back; nothing else of the file changes.
    int16_t found = -1;
    PVariant list = call(obj, "GetFilePropArray", {PVariant::fromString(drawing), PVariant::refShort(&found)});
    ASSERT_TRUE(list.obj);
    EXPECT_EQ(found, 1);
    // The list inside the returned object is edited in place, and the same object is then handed
    // to SetFilePropArray.
    CZlProp& props = static_cast<CxPropAr*>(list.obj.get())->thisProp();
    ASSERT_EQ(props.ckGetCn(), 2);
    // One item goes and another comes, so the count stays at 2. Only a comparison of the contents
    // can show that the change reached the file.
    props.ckDelItem(u"材質");
    props.ckAddItem(u"数量", u"4");
    EXPECT_EQ(call(obj, "SetFilePropArray", {PVariant::fromString(drawing), list}).i2, 1);
    CZlFileAtt att;
    CZlProp back;
    // Read back with the loader and not through automation, so a fault shared by the two members
    // cannot hide itself.
    ASSERT_TRUE(_kLoadZlFileAtt(drawing, &att, &back, nullptr));
    EXPECT_EQ(back.ckIsSameProp(props), 1);
    EXPECT_EQ(att.m_iCreated, 1130702);
    // Failures: no name, not a property list, not a drawing; an empty name reads nothing.
    PDispRef notList = PDispRef::adopt(new CxEntity);
    // Each call spoils one thing: the file name, the kind of object passed as the list, or the
    // file itself. All answer 0.
    EXPECT_EQ(call(obj, "SetFilePropArray", {PVariant::fromString(QString()), list}).i2, 0);
    EXPECT_EQ(call(obj, "SetFilePropArray", {PVariant::fromString(drawing), PVariant::fromObject(notList)}).i2, 0);
    EXPECT_EQ(call(obj, "SetFilePropArray", {PVariant::fromString(text), list}).i2, 0);
    // Set to -1 again so that the 0 expected below must have been written by the call and is not a
    // leftover.
    found = -1;
    PVariant empty = call(obj, "GetFilePropArray", {PVariant::fromString(QString()), PVariant::refShort(&found)});
    ASSERT_TRUE(empty.obj);
    // An empty name still yields a usable, empty list object; the failure shows only in the found
    // value.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(static_cast<CxPropAr*>(empty.obj.get())->thisProp().ckGetCn(), 0);
    // Text search without opening: nothing in a drawing without texts, -1 for a non-drawing.
    const QString listed = m_home.path() + QStringLiteral("/list.txt");
    // This word is the value of a property in the drawing. The expected 0 shows that the search
    // looks at the texts of entities and not at properties.
    const PVariant needle = PVariant::fromString(QStringLiteral("ボルト"));
    EXPECT_EQ(call(obj, "FindEntString", {PVariant::fromString(drawing), needle}).i2, 0);
    EXPECT_EQ(call(obj, "FindEntString", {PVariant::fromString(text), needle}).i2, -1);
    EXPECT_EQ(call(obj, "GetEntStringAll", {PVariant::fromString(text), PVariant::fromString(listed)}).i2, -1);
    EXPECT_EQ(call(obj, "GetEntStringAll", {PVariant::fromString(drawing), PVariant::fromString(listed)}).i2, 0);
    // The list file is not created when there is nothing to put in it, nor after a failure.
    EXPECT_FALSE(QFile::exists(listed));
    PVariant fresh = call(obj, "NewPropArray");
    ASSERT_TRUE(fresh.obj);
    EXPECT_TRUE(fresh.obj->ckIsKindOf("CxPropAr"));
}

TEST_F(StartTest, AutomationPrinterDefaults) {
    // The printer source is shared by the process; the old one is kept so that the end of the test
    // can put it back.
    tvprint::PrinterSource savedSource = tvprint::setPrinterSource([] { return std::optional(virtualA4()); });
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    app.OnFileNew();
    // One document comes from the start and one from OnFileNew, so the checks below cover more
    // than the active document.
    ASSERT_EQ(app.ckGetDocCn(), 2);
    // A known size of its own in each document, so that the reset to -1 can be seen.
    for (CZilDoc* doc : docs(app)) doc->m_nPaperSize = 9;
    PDispRef obj = newAppObj();
    EXPECT_TRUE(call(obj, "SetPrintPaperSize", {PVariant::fromShort(8)}).b);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    // Choosing a paper for the printer withdraws each document's own choice, so that the new
    // default applies to all of them.
    for (CZilDoc* doc : docs(app)) EXPECT_EQ(doc->m_nPaperSize, -1);
    EXPECT_TRUE(call(obj, "SetPrintPaperOrient", {PVariant::fromShort(2)}).b);
    EXPECT_EQ(tvprint::selectedOrientation(), 2);
    // Changing the orientation leaves the paper size alone.
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    // An unknown printer changes nothing.
    const QString before = tvprint::selectedPrinterName();
    EXPECT_FALSE(call(obj, "SetPrintDeviceName", {PVariant::fromString(QStringLiteral("存在しないプリンタ"))}).b);
    EXPECT_EQ(tvprint::selectedPrinterName(), before);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    // Without a printer there are no settings to change.
    tvprint::setPrinterSource([] { return std::optional<tvprint::PrinterFacts>(); });
    EXPECT_FALSE(call(obj, "SetPrintPaperSize", {PVariant::fromShort(9)}).b);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    // The selection is process-wide too and is cleared for the tests that follow.
    tvprint::setSelectedPaper(0, 0);
    tvprint::setPrinterSource(savedSource);
    obj = PDispRef();
    finish(app);
}

// The last object of a program started for automation, with its window hidden, ends the
// program; an interactive program, or one a client has shown, stays.
TEST_F(StartTest, AutomationLastObjectEndsAHiddenAutomationStart) {
    // The table varies one condition at a time: hidden automation start, automation start shown by
    // the client, ordinary start. Only the first may end with its last object.
    const struct {
        QStringList arguments;
        bool show;
        bool ends;
    } cases[] = {
        {{QStringLiteral("/Automation")}, false, true},
        {{QStringLiteral("/Automation")}, true, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + (c.show ? " shown" : ""));
        StartApp app(c.arguments);
        fastClock(app);
        ASSERT_TRUE(app.InitInstance());
        // The window may be deleted while the test runs. A QPointer then turns null, where a plain
        // pointer would dangle.
        QPointer<CMainFrame> frame = app.ckGetMainFrame();
        ASSERT_TRUE(frame);
        PDispRef obj = newAppObj();
        EXPECT_EQ(getProp(obj, "Visible").b, !c.arguments.contains(QStringLiteral("/Automation")));
        if (c.show) putProp(obj, "Visible", PVariant::fromBool(true));
        EXPECT_TRUE(frame->isVisible() || !c.show);
        obj = PDispRef();
        // The end of the program does not have to happen inside the release; pending events are
        // run before looking.
        spin();
        // The program counts as ended when the window is gone, or when it is hidden and no
        // document is left. A hidden window alone would not do, as the first case starts with one.
        const bool ended = !frame || (!frame->isVisible() && app.ckGetDocCn() == 0);
        EXPECT_EQ(ended, c.ends);
        finish(app);
    }
}

TEST_F(StartTest, AutomationQuitClosesTheProgram) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    QPointer<CMainFrame> frame = app.ckGetMainFrame();
    ASSERT_TRUE(frame && frame->isVisible());
    PDispRef obj = newAppObj();
    call(obj, "Quit");
    EXPECT_TRUE(frame && frame->isVisible()); // posted: nothing happens inside the call
    // Now the posted request is carried out, and window and documents go.
    spin();
    EXPECT_TRUE(!frame || !frame->isVisible());
    EXPECT_EQ(app.ckGetDocCn(), 0);
    // The client's object outlives the window here, and releasing it afterwards must do no harm.
    obj = PDispRef();
    finish(app);
}

// Circles and lines tangent to entities: each result touches what it should, at every scale.
TEST(AutomationApplication, TangentConstructionsOnLinesAndCircles) {
    PDispRef app = newAppObj();
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        // Lengths are compared with a tolerance that grows with the scale, a millionth of the
        // unit.
        const double tol = 1e-6 * s;
        CZlBase db;
        // Adds the entity at the end of the group and returns an automation reference to the last
        // index. The indexes stay valid because this test deletes nothing.
        auto add = [&](CZlEnt* e) {
            db.thisEntGrp()->ckInc(e, 1, 0, nullptr);
            return PVariant::fromObject(
                PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, db.thisEntGrp()->ckGetEntCn() - 1)));
        };
        // Coordinates are given in units and multiplied by the scale here and in circle, so the
        // checks below can be read at scale 1.
        auto line = [&](double x0, double y0, double x1, double y1) {
            auto* l = new CZlLine();
            l->vs() = {x0 * s, y0 * s};
            l->ve() = {x1 * s, y1 * s};
            l->m_wLayer = 1;
            return add(l);
        };
        auto circle = [&](double x, double y, double r) {
            auto* c = new CZlCirc();
            c->vc = {x * s, y * s};
            c->r = r * s;
            return add(c);
        };
        // The slanted line passes (-4, 10) and (10, -4), so it is x + y = 6; the check after
        // CalCirc3T uses that equation.
        const PVariant xAxis = line(-10, 0, 10, 0), yAxis = line(0, -10, 0, 10), slant = line(-4, 10, 10, -4);
        const PVariant left = circle(0, 0, 1), right = circle(4, 0, 1);
        auto p = [&](double x, double y) { return std::vector<double>{x * s, y * s}; };

        std::vector<double> k1 = p(2, 0), k2 = p(0, 2), k3 = p(3, 3), centre{0, 0};
        // Four circles of radius 1 touch both axes, one in each quadrant. The pick points (2, 0)
        // and (0, 2) select the one about (1, 1).
        ASSERT_EQ(call(app, "CalCirc2TR", {pt(k1), xAxis, pt(k2), yAxis, PVariant::fromDouble(s), pt(centre)}).i2, 1);
        EXPECT_NEAR(centre[0], s, tol);
        EXPECT_NEAR(centre[1], s, tol);

        std::vector<double> through = p(3, 2);
        // Touching the x axis from above with radius 1 puts the centre at height 1, and passing
        // through (3, 2) leaves only (3, 1).
        ASSERT_EQ(call(app, "CalCircTPR", {pt(through), pt(k1), xAxis, PVariant::fromDouble(s), pt(centre)}).i2, 1);
        EXPECT_NEAR(centre[0], 3 * s, tol);
        EXPECT_NEAR(centre[1], s, tol);

        double r = 0;
        std::vector<double> point = p(2, 1);
        // Circles touching both axes and passing through (2, 1) satisfy r * r - 6r + 5 = 0, so r
        // is 1 or 5. The checks hold for either, as they test only the distances to the axes and
        // to the point.
        ASSERT_EQ(call(app, "CalCirc2TP", {pt(point), pt(k1), xAxis, pt(k2), yAxis, pt(centre), PVariant::refDouble(&r)})
                      .i2,
                  1);
        EXPECT_NEAR(std::abs(centre[0]), r, tol);
        EXPECT_NEAR(std::abs(centre[1]), r, tol);
        EXPECT_NEAR(std::hypot(point[0] - centre[0], point[1] - centre[1]), r, tol);

        // Several circles touch three lines, so the test asks only that the centre lies r away
        // from each of them; the last check is the distance to x + y = 6.
        ASSERT_EQ(call(app, "CalCirc3T", {pt(k1), xAxis, pt(k2), yAxis, pt(k3), slant, pt(centre), PVariant::refDouble(&r)})
                      .i2,
                  1);
        EXPECT_NEAR(std::abs(centre[1]), r, tol);
        EXPECT_NEAR(std::abs(centre[0]), r, tol);
        EXPECT_NEAR(std::abs(centre[0] + centre[1] - 6 * s) / std::sqrt(2.0), r, tol);

        std::vector<double> top1 = p(0, 1.2), top2 = p(4, 1.2), t1{-1, -1}, t2{-1, -1};
        // Both pick points lie above their circles, which selects the upper outer tangent, y = 1,
        // out of four common tangents.
        ASSERT_EQ(call(app, "CalLine2T", {pt(top1), left, pt(top2), right, pt(t1), pt(t2)}).i2, 1);
        EXPECT_NEAR(t1[0], 0, tol);
        EXPECT_NEAR(t1[1], s, tol);
        EXPECT_NEAR(t2[0], 4 * s, tol);
        EXPECT_NEAR(t2[1], s, tol);
        // Outputs of CalLine2T are written only on success: a missing entity leaves them.
        std::vector<double> u1{-1, -1}, u2{-1, -1};
        // Only the second entity is missing. The point for the first one could have been worked
        // out, yet neither output may be written.
        EXPECT_EQ(call(app, "CalLine2T", {pt(top1), left, pt(top2), PVariant(), pt(u1), pt(u2)}).i2, 0);
        EXPECT_EQ(u1, (std::vector<double>{-1, -1}));
        EXPECT_EQ(u2, (std::vector<double>{-1, -1}));
        // A radius outside 1e-6..1e15 is refused.
        std::vector<double> kept{7, 7};
        EXPECT_EQ(call(app, "CalCirc2TR", {pt(k1), xAxis, pt(k2), yAxis, PVariant::fromDouble(0.0), pt(kept)}).i2, 0);
        EXPECT_EQ(kept, (std::vector<double>{7, 7}));
    }
}

// A hidden program started for automation never waits on a box nobody sees: the members answer
// their failure at once, a failed save is an automation error whose text is Japanese and names
// the file; a program the user sees shows its boxes and still reports the failed save.
TEST_F(StartTest, AutomationFailuresWithoutBoxesWhenHidden) {
    // The same failures are provoked twice. Hidden, they must produce no box at all; shown, the
    // boxes must appear, and the results given to the client are the same.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden automation start" : "shown");
        StartApp app(hidden ? QStringList{QStringLiteral("/Automation")} : QStringList{});
        fastClock(app);
        ASSERT_TRUE(app.InitInstance());
        PDispRef obj = newAppObj();
        EXPECT_EQ(getProp(obj, "Visible").b, !hidden);
        // The folder in this path does not exist, so opening the file and saving to it both fail.
        const QString missing = m_home.path() + QStringLiteral("/無い/図面.tvg");
        // Boxes recorded during the start are not part of the check, so only those added after
        // this point are counted.
        const size_t before = m_boxes.requests().size();

        EXPECT_FALSE(call(obj, "OpenFile", {PVariant::fromString(missing)}).b);
        PDispRef doc = getProp(obj, "NewDocument").obj;
        ASSERT_TRUE(doc);
        call(doc, "SetPathName", {PVariant::fromString(missing), PVariant::fromBool(false)});
        // An error text left from earlier is taken and dropped first, so that the text read after
        // the failed save belongs to that save.
        PVariant r;
        (void)duTakeAutomationError();
        // Invoked directly, since the call helper would report the expected failure as a test
        // error.
        EXPECT_NE(doc->invoke(QStringLiteral("Save"), PInvokeKind::Method, {}, &r), plat::P_S_OK);
        const QString why = duTakeAutomationError();
        // The text must name the file and speak of saving in Japanese; the system's English
        // message must not leak into it.
        EXPECT_TRUE(why.contains(missing)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("保存"))) << why.toStdString();
        EXPECT_FALSE(why.contains(QLatin1String("No such file"))) << why.toStdString();
        std::vector<double> base{0, 0};
        const QString pic = m_home.path() + QStringLiteral("/無い/p.tvg");
        // Unlike Save, SavePic reports its failure through a false result, and the call itself
        // succeeds.
        EXPECT_FALSE(call(doc, "SavePic", {PVariant::fromString(pic), pt(base), PVariant::fromBool(false)}).b);

        const size_t shown = m_boxes.requests().size() - before;
        if (hidden) EXPECT_EQ(shown, 0u);
        else EXPECT_GE(shown, 2u); // the missing file and the failed save at least
        // The boxes shown to a user are held to the same rule as the error text: no English system
        // message.
        for (size_t i = before; i < m_boxes.requests().size(); ++i)
            EXPECT_FALSE(m_boxes.requests()[i].text.contains(QLatin1String("No such file")))
                << m_boxes.requests()[i].text.toStdString();
        // Both objects are released before the application is wound up, the document first.
        doc = PDispRef();
        obj = PDispRef();
        finish(app);
    }
}

// The user closes the main window while a client holds an object: the drawings close, the
// window hides and the program lives on until the client lets go.
TEST_F(StartTest, AutomationUserClosesWhileAClientHoldsAnObject) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    QPointer<CMainFrame> frame = app.ckGetMainFrame();
    ASSERT_TRUE(frame);
    frame->show();
    PDispRef obj = newAppObj();
    // Closing the window closes the drawings, and a modified one would stop the test with a
    // question.
    for (CZilDoc* doc : docs(app)) doc->SetModifiedFlag(FALSE);
    bool hiddenAndAlive = false;
    // The timers start running only inside app.Run below. The window is closed first; 300 ms later
    // its state is recorded and the client's object released, in that order, because the release
    // is what lets the program end.
    QTimer::singleShot(0, [&] { frame->close(); });
    QTimer::singleShot(300, [&] {
        hiddenAndAlive = frame && !frame->isVisible() && app.ckGetDocCn() == 0;
        obj = PDispRef(); // the client lets go
    });
    // If the release does not end the program, Run would never return. After 20 seconds this timer
    // leaves the loop with code 99, so the fault shows as a failed check and not as a test that
    // hangs.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int code = app.Run();
    guard.stop();
    // Still false if the second timer never ran or if the window or a document was left when it
    // did, so this also proves that the program was alive after the user had closed it.
    EXPECT_TRUE(hiddenAndAlive);
    EXPECT_NE(code, 99) << "the program did not end with the client's last object";
}
