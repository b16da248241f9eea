/*
 * Implements the program-wide automation object as free functions, one or two per member, gathered
 * in a table whose order gives each member its dispatch id. A handler receives its arguments as
 * variants, works on the main frame, the application, static option variables or geometry
 * routines, and leaves its answer in the result variant. Missing windows, unusable arguments and
 * failed calculations end as a neutral value such as 0, false or an empty object, not as an error
 * code. The rest governs lifetime: live objects hold an application lock, and once locks and bus
 * handles are both gone, a hidden program its user does not control closes its main window.
 */
#include "app/automation_app.h"

#include "app/automation_bus.h"
#include "app/program_doc.h"
#include "automation/entity_x.h"
#include "automation/prop_ar_x.h"
#include "cmd/app/app.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/printer_query.h"
#include "cmd/ops/core/operate.h"
#include "db/core/date_text.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/core/head_rec.h"
#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "db/file/native/oldv.h"
#include "db/file/native/search.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/tangent_circ.h"
#include "db/geom/tangent_line.h"
#include "db/geom/vec_angle.h"
#include "db/geom/vec_calc.h"
#include "db/text/text_string.h"
#include "platform/event_pump.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/settings/ui_paths.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

using plat::PArgs;
using plat::PDispatch;
using plat::PDispRef;
using plat::PHResult;
using plat::PKind;
using namespace plat::pk;
using plat::PVariant;

namespace {

// The user closed the main window while clients held objects.
bool g_userLeft = false;
// Holds one failure text until duTakeAutomationError empties it; a later text replaces an earlier
// one.
QString g_lastError;

constexpr double kDuDegPerRad = 57.29577951308232;
// Bits of CKOxDa::sm_uAttrMsgX. Step and prompt take one bit each and the names take two
// (0x04000000 and 0x08000000); none overlap, so setting or clearing one leaves the others alone.
constexpr UINT kDuMsgStep = 0x01000000;
constexpr UINT kDuMsgPrompt = 0x02000000;
constexpr UINT kDuMsgNames = 0x0C000000;
constexpr UINT kDuFileNew = 57600;

// Null both without an application and without a main frame, so callers need to test only this one
// result.
CMainFrame* duMainFrame() {
    CZilApp* app = ckGetZilApp();
    return app ? app->ckGetMainFrame() : nullptr;
}

// Also null when the active document is of another class, because the cast is a checked one.
CDudavUdaDoc* duActiveDoc() {
    CMainFrame* frame = duMainFrame();
    return frame ? dynamic_cast<CDudavUdaDoc*>(frame->ckGetActiveDocument()) : nullptr;
}

PVariant duDocResult(CDudavUdaDoc* doc) { return PVariant::fromObject(PDispRef(doc)); }

PHResult duOk(PVariant& r, PVariant v) {
    r = std::move(v);
    return plat::P_S_OK;
}

// A point argument as points: null when missing or too short.
bool duPoints(const PVariant& v, tagDVT2D* out, size_t count) {
    // The length is asked for in doubles, two to a point, so a single point needs an array of at
    // least 2.
    const double* d = plat::pPointArg(v, count * 2);
    if (!d)
        return false;
    // Coordinates as the coordinate entries take them.
    for (size_t i = 0; i < count * 2; ++i)
        if (!std::isfinite(d[i]) || std::fabs(d[i]) > 1e15)
            return false;
    // Reached only after every coordinate has passed, so a refused argument leaves the caller's
    // points untouched. The pairs run x, y: d[2] and d[3] become the second point.
    for (size_t i = 0; i < count; ++i)
        out[i] = {d[2 * i], d[2 * i + 1]};
    return true;
}

// Writes into the array the argument refers to, which is how a calculated point travels back to
// the client. An argument that is no array or is too short is skipped silently; the members test
// their output argument before they calculate.
void duWritePoints(const PVariant& v, const tagDVT2D* pts, size_t count) {
    double* d = plat::pPointArg(v, count * 2);
    if (!d)
        return;
    for (size_t i = 0; i < count; ++i) {
        d[2 * i] = pts[i].x;
        d[2 * i + 1] = pts[i].y;
    }
}

// An entity argument: a valid entity object of a line, circle, arc, ellipse or elliptic arc.
CZlEnt* duEntityArg(const PVariant& v) {
    // The static_cast below makes no check of its own, so the kind name must be tested first, and
    // an empty object reference before that.
    if (v.vt != plat::PVt::Dispatch || !v.obj || !v.obj->ckIsKindOf("CxEntity"))
        return nullptr;
    auto* x = static_cast<CxEntity*>(v.obj.get());
    // The entity's type is read through the wrapper's pointer, so the wrapper has to vouch for its
    // entity before that.
    if (!x->_ckIsEntSafe())
        return nullptr;
    CZlEnt* e = x->ckGetEnt();
    // The accepted type codes are 1, 3, 4, 5 and 6; code 2 is refused like any other.
    switch (e->ckType()) {
    case 1: case 3: case 4: case 5: case 6: return e;
    default: return nullptr;
    }
}

// A NaN makes the first comparison false, so it is refused together with zero, negative and
// infinite radii.
bool duRadiusOk(double r) { return r >= 1e-6 && r <= 1e15; }

// Reads up to the terminating zero, so the array handed in must be terminated.
QString duString16(const char16_t* s) { return QString::fromUtf16(s); }

// ---- window ----

PHResult duGetActiveDocument(PDispatch&, PArgs, PVariant& r) {
    CDudavUdaDoc* doc = duActiveDoc();
    if (!doc) {
        if (CMainFrame* frame = duMainFrame()) {
            // A client asking for the active document gets a new one when there is none. If the
            // command brings none about either, the result is an empty object.
            frame->OnCommand(kDuFileNew, 0, nullptr);
            // Work the command left in the event queue has to run before the second lookup.
            plat::dispatchPendingEvents();
            doc = duActiveDoc();
        }
    }
    return duOk(r, duDocResult(doc));
}

// Asks for a new document on each read, even when one is active. The result is whichever document
// is active after the command and its pending events have run; the command itself hands none back.
PHResult duGetNewDocument(PDispatch&, PArgs, PVariant& r) {
    if (CMainFrame* frame = duMainFrame()) {
        frame->OnCommand(kDuFileNew, 0, nullptr);
        plat::dispatchPendingEvents();
    }
    return duOk(r, duDocResult(duActiveDoc()));
}

// False while the application prints, whatever the command lock says; the print state counts only
// when there is a main frame. Otherwise the answer is the inverse of the lock.
PHResult duGetCmdEnable(PDispatch&, PArgs, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    if (app && duMainFrame() && app->ckGetPrinting())
        return duOk(r, PVariant::fromBool(false));
    return duOk(r, PVariant::fromBool(!_kIsCmdLocked()));
}

PHResult duGetCaption(PDispatch&, PArgs, PVariant& r) {
    CMainFrame* f = duMainFrame();
    return duOk(r, PVariant::fromString(f ? f->windowTitle() : QString()));
}
PHResult duPutCaption(PDispatch&, const PVariant& v) {
    // An empty text is ignored, so a client cannot clear the title.
    if (CMainFrame* f = duMainFrame(); f && !v.str.isEmpty())
        f->setWindowTitle(v.str);
    return plat::P_S_OK;
}

// Which edge or size a geometry member reads and writes.
enum class DuEdge { Left, Top, Width, Height };

// The edge is a template argument so that each one yields a plain function for the member table.
// The value is narrowed to 16 bits because the member is declared as a short; without a main frame
// it is 0.
template <DuEdge E>
PHResult duGetEdge(PDispatch&, PArgs, PVariant& r) {
    CMainFrame* f = duMainFrame();
    if (!f)
        return duOk(r, PVariant::fromShort(0));
    // QWidget::geometry leaves out the window's frame and title bar, and duPutEdge sets the same
    // rectangle, so reading and writing agree.
    const QRect g = f->geometry();
    const int v = E == DuEdge::Left ? g.left() : E == DuEdge::Top ? g.top() : E == DuEdge::Width ? g.width() : g.height();
    return duOk(r, PVariant::fromShort(int16_t(v)));
}

template <DuEdge E>
PHResult duPutEdge(PDispatch&, const PVariant& v) {
    CMainFrame* f = duMainFrame();
    if (!f)
        return plat::P_S_OK;
    QRect g = f->geometry();
    // Left and Top move one edge and so change the size as well. A window at left 100 with width
    // 800 spans 100 to 899; setting Left to 150 keeps 899 and makes the width 750.
    switch (E) {
    case DuEdge::Left: g.setLeft(v.i2); break;    // the right edge stays
    case DuEdge::Top: g.setTop(v.i2); break;      // the bottom edge stays
    case DuEdge::Width:
        // A width of zero or less is ignored without an error, and the same holds for the height.
        if (v.i2 <= 0)
            return plat::P_S_OK;
        g.setWidth(v.i2);
        break;
    case DuEdge::Height:
        if (v.i2 <= 0)
            return plat::P_S_OK;
        g.setHeight(v.i2);
        break;
    }
    f->setGeometry(g);
    return plat::P_S_OK;
}

PHResult duGetEnable(PDispatch&, PArgs, PVariant& r) {
    CMainFrame* f = duMainFrame();
    return duOk(r, PVariant::fromBool(f && f->isEnabled()));
}
PHResult duPutEnable(PDispatch&, const PVariant& v) {
    // Runs for enabling and disabling alike, and also when there is no main frame.
    _kSetMainFrameDoc(nullptr);
    if (CMainFrame* f = duMainFrame())
        f->setEnabled(v.b);
    return plat::P_S_OK;
}

PHResult duGetVisible(PDispatch&, PArgs, PVariant& r) {
    CMainFrame* f = duMainFrame();
    return duOk(r, PVariant::fromBool(f && f->isVisible()));
}
PHResult duPutVisible(PDispatch&, const PVariant& v) {
    // Only showing the window changes who controls the program. Hiding leaves that flag as it was,
    // so a program the user started does not begin to end with its last automation object just
    // because a client hid it.
    if (v.b)
        duOleSetUserCtrl(TRUE); // shown again: the user's program
    if (CMainFrame* f = duMainFrame())
        f->setVisible(v.b);
    return plat::P_S_OK;
}

PHResult duGetDocCount(PDispatch&, PArgs, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    return duOk(r, PVariant::fromShort(int16_t(app ? app->ckGetDocCn() : 0)));
}

// ---- open options ----

PHResult duGetOpenOmit(PDispatch&, PArgs, PVariant& r) { return duOk(r, PVariant::fromBool(Zilui_GetOpenOmit() != 0)); }

// P is the address of a static int fixed at compile time, so one template serves each on/off
// option in the member table without carrying any state.
template <int* P>
PHResult duGetSwitch(PDispatch&, PArgs, PVariant& r) {
    return duOk(r, PVariant::fromBool(*P != 0));
}
template <int* P>
PHResult duPutSwitch(PDispatch&, const PVariant& v) {
    *P = v.b ? 1 : 0;
    return plat::P_S_OK;
}

// Only bit 0 (the environment); bit 1 (the line styles) stays.
PHResult duGetLoadEnv(PDispatch&, PArgs, PVariant& r) {
    return duOk(r, PVariant::fromBool((_CKMVar::szl_bLoadEnv & 1) != 0));
}
PHResult duPutLoadEnv(PDispatch&, const PVariant& v) {
    // Clears bit 0 and puts the new one in its place. With a stored 3, false gives 2 and true
    // gives 3 again, so bit 1 survives both.
    _CKMVar::szl_bLoadEnv = (_CKMVar::szl_bLoadEnv & ~1) | (v.b ? 1 : 0);
    return plat::P_S_OK;
}

// The close is queued and runs from the event loop after this member has returned, so the client
// still gets its answer. It is an ordinary close, which the window may refuse.
PHResult duQuit(PDispatch&, PArgs, PVariant&) {
    if (CMainFrame* f = duMainFrame())
        QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
    return plat::P_S_OK;
}

// ---- message boxes and texts ----

PHResult duErrorMess(PDispatch&, PArgs a, PVariant&) {
    plat::MessageBoxRequest req;
    req.caption = a[0].str;
    req.text = a[1].str;
    req.type = MB_OK;
    plat::messageBox(req);
    return plat::P_S_OK;
}

// The second argument carries the button set and the result is the id of the chosen button. With a
// DuBoxWatch alive in a hidden program nobody is asked, and the id comes from duFailureAnswer.
PHResult duMsgBox(PDispatch&, PArgs a, PVariant& r) {
    return duOk(r, PVariant::fromLong(plat::messageBox(a[0].str, UINT(a[1].i4))));
}

PHResult duPrintBox(PDispatch&, PArgs a, PVariant&) {
    plat::messageBox(a[0].str, MB_OK);
    return plat::P_S_OK;
}

PHResult duSetStatLine(PDispatch&, PArgs a, PVariant&) {
    CKOxDa::sm_csMsgSTEP = a[0].str;
    // The bit marks the text as set. The matching reset clears only the bit and leaves the stored
    // text in place until the next set; the prompt and the command names work the same way.
    CKOxDa::sm_uAttrMsgX |= kDuMsgStep;
    return plat::P_S_OK;
}
PHResult duResetCmdName(PDispatch&, PArgs, PVariant&) {
    CKOxDa::sm_uAttrMsgX &= ~kDuMsgNames;
    return plat::P_S_OK;
}
PHResult duResetStatLine(PDispatch&, PArgs, PVariant&) {
    CKOxDa::sm_uAttrMsgX &= ~kDuMsgStep;
    return plat::P_S_OK;
}
PHResult duSetPrompt(PDispatch&, PArgs a, PVariant&) {
    CKOxDa::sm_csMsgPROMPT = a[0].str;
    CKOxDa::sm_uAttrMsgX |= kDuMsgPrompt;
    return plat::P_S_OK;
}
PHResult duResetPrompt(PDispatch&, PArgs, PVariant&) {
    CKOxDa::sm_uAttrMsgX &= ~kDuMsgPrompt;
    return plat::P_S_OK;
}
PHResult duSetCmdName(PDispatch&, PArgs a, PVariant&) {
    CKOxDa::sm_csMsgCMD = a[0].str;
    CKOxDa::sm_csMsgSCMD = a[1].str;
    // One mask covers both names, so they are set together and duResetCmdName withdraws them
    // together.
    CKOxDa::sm_uAttrMsgX |= kDuMsgNames;
    return plat::P_S_OK;
}

PHResult duGetDocument(PDispatch&, PArgs a, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    // A document of another class comes back as an empty object, just as in duActiveDoc.
    auto* doc = app ? dynamic_cast<CDudavUdaDoc*>(app->ckGetDocument(a[0].i2)) : nullptr;
    return duOk(r, duDocResult(doc));
}

// ---- files ----

PHResult duGetFilePropArray(PDispatch&, PArgs a, PVariant& r) {
    auto* props = new CxPropAr;
    *a[1].pI2 = 0;
    if (!a[0].str.isEmpty() && _kLoadZlFileAtt(a[0].str, nullptr, &props->thisProp(), nullptr))
        *a[1].pI2 = 1;
    return duOk(r, PVariant::fromObject(PDispRef::adopt(props)));
}

PHResult duSetFilePropArray(PDispatch&, PArgs a, PVariant& r) {
    // An argument that is not a property list gives null here, and the member answers 0 without
    // touching the file.
    const CxPropAr* list = CxPropAr::s_ckFromArg(a[1]);
    if (a[0].str.isEmpty() || !list)
        return duOk(r, PVariant::fromShort(0));
    std::string revText;
    // The file is saved under the revision it already has, read from its head below. The 20 stands
    // only when that revision cannot be read.
    int revision = 20;
    if (_kLoadZlFileAtt(a[0].str, nullptr, nullptr, &revText))
        revision = CZlHead::s_ckRevisionStrToNum(revText);
    return duOk(r, PVariant::fromShort(_kSaveZlFileAtt(a[0].str, nullptr, &list->thisProp(), revision) ? 1 : 0));
}

PHResult duOpenFile(PDispatch&, PArgs a, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    if (a[0].str.isEmpty() || !app)
        return duOk(r, PVariant::fromBool(false));
    // Lives until the member returns, so the message boxes raised while the drawing loads are
    // recorded and, in a hidden program, answered without waiting.
    DuBoxWatch boxes;
    // Set only around the open. The reset below has to be reached on every path, so any new early
    // return belongs before this line or after the reset.
    _CKMVar::szl_bOnActiveX = 1;
    CZilDoc* doc = app->OpenDocumentFile(a[0].str);
    if (doc)
        app->ckRemoveRecentFile(a[0].str);
    _CKMVar::szl_bOnActiveX = 0;
    return duOk(r, PVariant::fromBool(doc != nullptr));
}

PHResult duNewPropArray(PDispatch&, PArgs, PVariant& r) {
    return duOk(r, PVariant::fromObject(PDispRef::adopt(new CxPropAr)));
}

// The attributes of a drawing file read without opening it; false when they cannot be read.
bool duFileAtt(const QString& path, CZlFileAtt& att) {
    CZlProp prop;
    // A zero from the extension test selects the first loader, any other value the second. The
    // properties land in a local list and are dropped, because the callers want the attributes
    // alone.
    if (_ZilIsSupportedExtent(path) == 0)
        return _kLoadZlFileAtt(path, &att, &prop, nullptr) != 0;
    return _kLoadOldVFileAtt(path, &att, &prop, nullptr) != 0;
}

enum class DuAtt { Name, Project, Comment, Created, Updated };

// One template serves the five text members, with the attribute chosen at compile time. A file
// that cannot be read gives an empty text and no error.
template <DuAtt F>
PHResult duGetAttText(PDispatch&, PArgs a, PVariant& r) {
    CZlFileAtt att;
    QString out;
    if (duFileAtt(a[0].str, att)) {
        switch (F) {
        case DuAtt::Name: out = duString16(att.m_szName); break;
        case DuAtt::Project: out = duString16(att.m_szProject); break;
        case DuAtt::Comment: out = duString16(att.m_szComment); break;
        case DuAtt::Created: out = duDateText(att.m_iCreated); break;
        case DuAtt::Updated: out = duDateText(att.m_iUpdated); break;
        }
    }
    return duOk(r, PVariant::fromString(out));
}

// Single-line texts and parts lists.
constexpr int kDuSearchKinds = 3;

// Shares its search routine with duFindEntString. Here the second argument is passed as the result
// and no search text is given; the other member passes a text and no result.
PHResult duGetEntStringAll(PDispatch&, PArgs a, PVariant& r) {
    const QString result = a[1].str;
    return duOk(r, PVariant::fromShort(ckFindEntString(a[0].str, kDuSearchKinds, &result, nullptr)));
}

PHResult duFindEntString(PDispatch&, PArgs a, PVariant& r) {
    QString text;
    // The text is first tried as a coded one. When the conversion fails, the text is searched for
    // exactly as the client sent it, replacing whatever the conversion left behind.
    if (!_CZlStr::ckCodeToTextU(a[1].str, text, 0))
        text = a[1].str;
    return duOk(r, PVariant::fromShort(ckFindEntString(a[0].str, kDuSearchKinds, nullptr, &text)));
}

// ---- geometry ----

PHResult duCalAngle3P(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p[3];
    if (!duPoints(a[0], &p[0], 1) || !duPoints(a[1], &p[1], 1) || !duPoints(a[2], &p[2], 1))
        return duOk(r, PVariant::fromDouble(0.0));
    double deg = _kGet2dAngleOf3P(&p[0], &p[1], &p[2]) * kDuDegPerRad;
    // The routine answers in radians. An angle of 1.5 pi becomes 270 and is kept, while -0.1
    // becomes about -5.7 and is replaced by 0.
    if (deg >= 360.0 || deg < 0.0)
        deg = 0.0;
    return duOk(r, PVariant::fromDouble(deg));
}

// The geometry members answer through this: 1 when the construction succeeded, 0 when it failed or
// an argument was refused.
PHResult duShort(PVariant& r, int v) { return duOk(r, PVariant::fromShort(int16_t(v))); }

// The centre argument goes both ways. It is read first, which proves that it can hold a point and
// puts the client's values in c, and then c is written back whatever the outcome. After a 0 from
// the routine the client therefore finds whatever the routine left there. The other circle members
// with a centre argument do the same.
PHResult duCalCirc2PR(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p1, p2, c;
    if (!duPoints(a[0], &p1, 1) || !duPoints(a[1], &p2, 1) || !duPoints(a[3], &c, 1) || !duRadiusOk(a[2].r8))
        return duShort(r, 0);
    const int ok = kCalCirc2PR(a[2].r8, &p1, &p2, &c);
    duWritePoints(a[3], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

// Each pick point stands directly before its entity: k1 and e1, then k2 and e2. The radius is
// written by the routine straight into the client's double, while the centre goes through c. The
// work array is not read here.
PHResult duCalCirc2TP(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p, k1, k2, c, work[4];
    CZlEnt* e1 = duEntityArg(a[2]);
    CZlEnt* e2 = duEntityArg(a[4]);
    if (!duPoints(a[0], &p, 1) || !duPoints(a[1], &k1, 1) || !duPoints(a[3], &k2, 1) || !duPoints(a[5], &c, 1) ||
        !e1 || !e2)
        return duShort(r, 0);
    const int ok = _kCalcTangentCirc2TP(&k1, &k2, &p, e1, e2, work, &c, a[6].pR8);
    duWritePoints(a[5], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

// Here the radius is given, so it is range-checked like the points and entities before the
// calculation starts.
PHResult duCalCirc2TR(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D k1, k2, c, work[4];
    CZlEnt* e1 = duEntityArg(a[1]);
    CZlEnt* e2 = duEntityArg(a[3]);
    if (!duPoints(a[0], &k1, 1) || !duPoints(a[2], &k2, 1) || !duPoints(a[5], &c, 1) || !e1 || !e2 ||
        !duRadiusOk(a[4].r8))
        return duShort(r, 0);
    const int ok = _kCalcTangentCircR2T(a[4].r8, &k1, &k2, e1, e2, work, &c);
    duWritePoints(a[5], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

PHResult duCalCirc3P(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p[3], c;
    if (!duPoints(a[0], &p[0], 1) || !duPoints(a[1], &p[1], 1) || !duPoints(a[2], &p[2], 1) || !duPoints(a[3], &c, 1))
        return duShort(r, 0);
    const int ok = kCalCirc3P(&p[0], &p[1], &p[2], &c, a[4].pR8);
    duWritePoints(a[3], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

// Three pairs of pick point and entity come first, then the centre and the radius as outputs. One
// unusable entity is enough to refuse the call.
PHResult duCalCirc3T(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D k[3], c, work[4];
    CZlEnt* e[3] = {duEntityArg(a[1]), duEntityArg(a[3]), duEntityArg(a[5])};
    if (!duPoints(a[0], &k[0], 1) || !duPoints(a[2], &k[1], 1) || !duPoints(a[4], &k[2], 1) ||
        !duPoints(a[6], &c, 1) || !e[0] || !e[1] || !e[2])
        return duShort(r, 0);
    const int ok = _kCalcTangentCirc3T(&k[0], &k[1], &k[2], e[0], e[1], e[2], work, &c, a[7].pR8);
    duWritePoints(a[6], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

// Only the double in the last argument comes back. The touch point is calculated into a local and
// dropped.
PHResult duCalCircTCp(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D z, k, touch;
    CZlEnt* e = duEntityArg(a[2]);
    if (!duPoints(a[0], &z, 1) || !duPoints(a[1], &k, 1) || !e)
        return duShort(r, 0);
    return duShort(r, _kCalcTangentCircCT(&z, &k, e, &touch, a[3].pR8) ? 1 : 0);
}

PHResult duCalCircTPR(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p, k, c, q, work[4];
    CZlEnt* e = duEntityArg(a[2]);
    if (!duPoints(a[0], &p, 1) || !duPoints(a[1], &k, 1) || !duPoints(a[4], &c, 1) || !e || !duRadiusOk(a[3].r8))
        return duShort(r, 0);
    // The tangent routine takes the pick point and also its nearest projection on the entity, so q
    // must be found first. Without a projection the member ends with the client's centre
    // untouched.
    if (!e->ckGetNearPrjVt(&k, &q))
        return duShort(r, 0);
    const int ok = _kCalcTangentCircRTP(a[3].r8, &k, &p, &q, e, work, &c);
    duWritePoints(a[4], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

PHResult duCalLine2T(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D k1, k2, out[2];
    CZlEnt* e1 = duEntityArg(a[1]);
    CZlEnt* e2 = duEntityArg(a[3]);
    // The two output points are tested only for length, since their incoming values are not used.
    // They are written only on success, so a failed call leaves them as they were, unlike the
    // centre of the circle members.
    if (!duPoints(a[0], &k1, 1) || !duPoints(a[2], &k2, 1) || !plat::pPointArg(a[4], 2) ||
        !plat::pPointArg(a[5], 2) || !e1 || !e2)
        return duShort(r, 0);
    if (!_kCalcTangentLineTT(&k1, &k2, e1, e2, out))
        return duShort(r, 0);
    duWritePoints(a[4], &out[0], 1);
    duWritePoints(a[5], &out[1], 1);
    return duShort(r, 1);
}

PHResult duCalLineTP(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D p, k, t;
    CZlEnt* e = duEntityArg(a[2]);
    if (!duPoints(a[0], &p, 1) || !duPoints(a[1], &k, 1) || !duPoints(a[3], &t, 1) || !e)
        return duShort(r, 0);
    const int ok = _kCalcTangentLinePT(&p, &k, e, &t);
    duWritePoints(a[3], &t, 1);
    return duShort(r, ok ? 1 : 0);
}

// Arguments 0 and 1 define the first line, 2 and 3 the second, and 4 receives the crossing point.
PHResult duCalCsPoint2L(PDispatch&, PArgs a, PVariant& r) {
    tagDVT2D l1[2], l2[2], c;
    if (!duPoints(a[0], &l1[0], 1) || !duPoints(a[1], &l1[1], 1) || !duPoints(a[2], &l2[0], 1) ||
        !duPoints(a[3], &l2[1], 1) || !duPoints(a[4], &c, 1))
        return duShort(r, 0);
    const int ok = kVecCalcCross2Lin(l1, l2, &c);
    duWritePoints(a[4], &c, 1);
    return duShort(r, ok ? 1 : 0);
}

// ---- printer defaults ----

PHResult duSetPrintPaperSize(PDispatch&, PArgs a, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    // Without facts about a printer the selection is refused and the open documents keep their
    // paper size.
    if (!app || !tvprint::printerFacts())
        return duOk(r, PVariant::fromBool(false));
    tvprint::setSelectedPaper(a[0].i2, tvprint::selectedOrientation());
    // Each document's own paper size is overwritten as well, not just the default. The orientation
    // member below leaves the documents alone.
    for (int i = 0; i < app->ckGetDocCn(); ++i) {
        if (CZilDoc* doc = app->ckGetDocument(i))
            doc->m_nPaperSize = -1;
    }
    return duOk(r, PVariant::fromBool(true));
}

PHResult duSetPrintPaperOrient(PDispatch&, PArgs a, PVariant& r) {
    if (!ckGetZilApp() || !tvprint::printerFacts())
        return duOk(r, PVariant::fromBool(false));
    tvprint::setSelectedPaper(tvprint::selectedPaperSize(), a[0].i2);
    return duOk(r, PVariant::fromBool(true));
}

PHResult duSetPrintDeviceName(PDispatch&, PArgs a, PVariant& r) {
    if (!ckGetZilApp())
        return duOk(r, PVariant::fromBool(false));
    // The paper size and orientation selected so far are carried over to the new printer. No
    // printer facts are required first, as this member is what selects the printer.
    const bool ok = tvprint::selectPrinter(a[0].str, tvprint::selectedPaperSize(), tvprint::selectedOrientation());
    return duOk(r, PVariant::fromBool(ok));
}

using plat::pGet;
using plat::pGetPut;
using plat::pMethod;

// The interface: dispatch id = position.
constexpr plat::PMember kDuAppMembers[] = {
    pGet("ActiveDocument", PKind::Object, duGetActiveDocument),
    pGet("NewDocument", PKind::Object, duGetNewDocument),
    pGet("cmdEnable", PKind::Bool, duGetCmdEnable),
    pGetPut("Caption", PKind::String, duGetCaption, duPutCaption),
    pGetPut("Left", PKind::Short, duGetEdge<DuEdge::Left>, duPutEdge<DuEdge::Left>),
    pGetPut("Top", PKind::Short, duGetEdge<DuEdge::Top>, duPutEdge<DuEdge::Top>),
    pGetPut("Width", PKind::Short, duGetEdge<DuEdge::Width>, duPutEdge<DuEdge::Width>),
    pGetPut("Height", PKind::Short, duGetEdge<DuEdge::Height>, duPutEdge<DuEdge::Height>),
    pGetPut("Enable", PKind::Bool, duGetEnable, duPutEnable),
    pGetPut("Visible", PKind::Bool, duGetVisible, duPutVisible),
    pGet("DocCount", PKind::Short, duGetDocCount),
    pMethod("GetOpenOmit", PKind::Bool, {}, duGetOpenOmit),
    pGetPut("OpenInitDlg", PKind::Bool, duGetSwitch<&_CKMVar::szl_bOpenSetDlg>, duPutSwitch<&_CKMVar::szl_bOpenSetDlg>),
    pGetPut("LoadEnv", PKind::Bool, duGetLoadEnv, duPutLoadEnv),
    pGetPut("LoadDef", PKind::Bool, duGetSwitch<&_CKMVar::szl_bLoadDef>, duPutSwitch<&_CKMVar::szl_bLoadDef>),
    pGetPut("LoadLayer", PKind::Bool, duGetSwitch<&_CKMVar::szl_bLoadLayer>, duPutSwitch<&_CKMVar::szl_bLoadLayer>),
    pGetPut("SepSymb", PKind::Bool, duGetSwitch<&_CKMVar::szl_bSepSymb>, duPutSwitch<&_CKMVar::szl_bSepSymb>),
    pMethod("Quit", PKind::Void, {}, duQuit),
    pMethod("errorMess", PKind::Void, {kT, kT}, duErrorMess),
    pMethod("MsgBox", PKind::Long, {kT, {PKind::Long}}, duMsgBox),
    pMethod("PrintBox", PKind::Void, {kT}, duPrintBox),
    pMethod("SetStatLine", PKind::Void, {kT}, duSetStatLine),
    pMethod("ResetCmdName", PKind::Void, {}, duResetCmdName),
    pMethod("ResetStatLine", PKind::Void, {}, duResetStatLine),
    pMethod("GetDocument", PKind::Object, {{PKind::Short}}, duGetDocument),
    pMethod("GetFilePropArray", PKind::Object, {kT, {PKind::OutShort}}, duGetFilePropArray),
    pMethod("SetFilePropArray", PKind::Short, {kT, {PKind::Object}}, duSetFilePropArray),
    pMethod("OpenFile", PKind::Bool, {kT}, duOpenFile),
    pMethod("NewPropArray", PKind::Object, {}, duNewPropArray),
    pMethod("CalAngle3P", PKind::Double, {kV, kV, kV}, duCalAngle3P),
    pMethod("CalCirc2PR", PKind::Short, {kV, kV, kD, kV}, duCalCirc2PR),
    pMethod("CalCirc2TP", PKind::Short, {kV, kV, kVar, kV, kVar, kV, kOutD}, duCalCirc2TP),
    pMethod("CalCirc2TR", PKind::Short, {kV, kVar, kV, kVar, kD, kV}, duCalCirc2TR),
    pMethod("CalCirc3P", PKind::Short, {kV, kV, kV, kV, kOutD}, duCalCirc3P),
    pMethod("CalCirc3T", PKind::Short, {kV, kVar, kV, kVar, kV, kVar, kV, kOutD}, duCalCirc3T),
    pMethod("CalCircTCp", PKind::Short, {kV, kV, kVar, kOutD}, duCalCircTCp),
    pMethod("CalCircTPR", PKind::Short, {kV, kV, kVar, kD, kV}, duCalCircTPR),
    pMethod("CalLine2T", PKind::Short, {kV, kVar, kV, kVar, kV, kV}, duCalLine2T),
    pMethod("CalLineTP", PKind::Short, {kV, kV, kVar, kV}, duCalLineTP),
    pMethod("CalCsPoint2L", PKind::Short, {kV, kV, kV, kV, kV}, duCalCsPoint2L),
    pMethod("SetPrintPaperSize", PKind::Bool, {{PKind::Short}}, duSetPrintPaperSize),
    pMethod("SetPrintPaperOrient", PKind::Bool, {{PKind::Short}}, duSetPrintPaperOrient),
    pMethod("SetPrintDeviceName", PKind::Bool, {kT}, duSetPrintDeviceName),
    pMethod("SetPrompt", PKind::Void, {kT}, duSetPrompt),
    pMethod("ResetPrompt", PKind::Void, {}, duResetPrompt),
    pMethod("SetCmdName", PKind::Void, {kT, kT}, duSetCmdName),
    pMethod("GetDrawingNameEx", PKind::String, {kT}, duGetAttText<DuAtt::Name>),
    pMethod("GetProjectNameEx", PKind::String, {kT}, duGetAttText<DuAtt::Project>),
    pMethod("GetCommentStrEx", PKind::String, {kT}, duGetAttText<DuAtt::Comment>),
    pMethod("GetCreateTimeEx", PKind::String, {kT}, duGetAttText<DuAtt::Created>),
    pMethod("GetModifiTimeEx", PKind::String, {kT}, duGetAttText<DuAtt::Updated>),
    pMethod("GetEntStringAll", PKind::Short, {kT, kT}, duGetEntStringAll),
    pMethod("FindEntString", PKind::Short, {kT, kT}, duFindEntString),
};
// Dispatch ids follow the position in the table. A new member therefore goes at the end, with this
// number raised; an insertion or removal further up would shift the ids of everything after it.
static_assert(std::size(kDuAppMembers) == 53);

} // namespace

const plat::PClassInfo CDUdavUdaAppObj::s_info{"CDUdavUdaAppObj", nullptr, kDuAppMembers};

// One lock for each live object, given back in the destructor. Giving back the last one can end
// the program through the unlock hook installed below.
CDUdavUdaAppObj::CDUdavUdaAppObj() { duOleLockApp(); }

CDUdavUdaAppObj::~CDUdavUdaAppObj() { duOleUnlockApp(); }

namespace {

// The platform's count ends the program through this hook, whichever library's object
// released the last lock.
const bool g_lockHookInstalled = (plat::pSetLastUnlockHook([] { duOleCheckEnd(); }), true);

} // namespace

void duOleLockApp() { plat::pLockApp(); }

void duOleUnlockApp() { plat::pUnlockApp(); }

int duOleLockCount() { return plat::pLockCount(); }

// Taking the text also empties the store, so it goes out with one error at most. The bus calls
// this before each member call as well, to drop a leftover.
QString duTakeAutomationError() { return std::exchange(g_lastError, QString()); }

void duSetAutomationError(const QString& text) { g_lastError = text; }

// Stored inverted: FALSE marks the user as gone. A hidden program is then treated like one started
// for automation.
void duOleSetUserCtrl(BOOL user) { g_userLeft = !user; }

// A visible window outweighs everything else, and so does a missing application or main frame.
// Only then does it count whether the program was started for automation or left by its user.
bool duRunsHidden() {
    CZilApp* app = ckGetZilApp();
    CMainFrame* frame = duMainFrame();
    return app && frame && !frame->isVisible() && (app->ckGetCommandLine().m_bRunAutomated || g_userLeft);
}

namespace {

// The order of preference picks the most cautious button: Yes/No/Cancel gives Cancel, Yes/No gives
// No, Abort/Retry/Ignore gives Abort. A box with OK alone falls through to its first button.
int duFailureAnswer(UINT type) {
    const std::vector<int> buttons = plat::messageBoxButtons(type);
    for (int prefer : {IDCANCEL, IDNO, IDABORT})
        if (std::find(buttons.begin(), buttons.end(), prefer) != buttons.end())
            return prefer;
    return buttons.empty() ? IDOK : buttons.front();
}

} // namespace

DuBoxWatch::DuBoxWatch() {
    // Decided once for the whole life of the watch, so a member that shows or hides the window
    // halfway does not change how its later boxes are treated.
    const bool quiet = duRunsHidden();
    // The handler captures this object, which is why the class cannot be copied. Watches may nest:
    // in a visible program the request goes on to the previous handler, so an outer watch records
    // the text too; a quiet one answers by itself.
    m_previous = plat::setMessageBoxHandler([this, quiet](const plat::MessageBoxRequest& request) {
        m_texts += (m_texts.isEmpty() ? QString() : QStringLiteral("\n")) + request.text;
        if (quiet) {
            std::fprintf(stderr, "TvaneLt: %s\n", qUtf8Printable(request.text));
            return duFailureAnswer(request.type);
        }
        return m_previous ? m_previous(request) : plat::defaultMessageBoxAnswer(request);
    });
}

// Puts back the handler found at construction. Nested watches must end in reverse order, as scopes
// do, or a handler pointing at a dead watch would stay installed.
DuBoxWatch::~DuBoxWatch() { plat::setMessageBoxHandler(std::move(m_previous)); }

void duOleCheckEnd() {
    // Locks and bus handles are counted apart and either may reach zero first, so both are tested
    // here on each call.
    if (plat::pLockCount() != 0 || CDudavUdaBusBridge::instance().ckHandleCount() != 0)
        return;
    // A program that only clients kept alive ends with their last object.
    CZilApp* app = ckGetZilApp();
    CMainFrame* frame = duMainFrame();
    if (!app || !frame || frame->isVisible() || !(app->ckGetCommandLine().m_bRunAutomated || g_userLeft))
        return;
    // Nobody can answer questions about the drawings of a hidden program: what its clients left
    // unsaved is closed unsaved, named in the log.
    for (int i = 0; i < app->ckGetDocCn(); ++i) {
        CZilDoc* doc = app->ckGetDocument(i);
        if (doc && doc->IsModified()) {
            std::fprintf(stderr, "TvaneLt: closing unsaved drawing \"%s\" left by the automation clients\n",
                         qUtf8Printable(doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName()));
            // Without the modified mark the close below has nothing to ask about, so this has to
            // come first.
            doc->SetModifiedFlag(FALSE);
        }
    }
    // Queued because this can run inside the last object's destructor or in the middle of a bus
    // message; closing at once would take the window away beneath them.
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}
