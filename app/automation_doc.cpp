// The Document object's members: facades of the work and drawing databases, requests that wait
// for the user (results 1, 0, 2 and -1), views and zoom, save, print layout and block separation.

#include "app/automation_app.h"
#include "app/program_doc.h"

#include "automation/base_x.h"
#include "cmd/app/app.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_get_point.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/edit/undo/cmd_org.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/geom/vec_angle.h"
#include "db/geom/distance.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

using plat::PArgs;
using plat::PDispatch;
using plat::PDispRef;
using plat::PHResult;
using plat::PKind;
using namespace plat::pk;
using plat::PVariant;

namespace {

// Clients work in degrees, while the database's print angle and the measured line angle are in
// radians; a client's 90 is stored as about 1.5708.
constexpr double kDdDegPerRad = 57.29577951308232;
constexpr double kDdRadPerDeg = 0.017453292519943295;
constexpr UINT kDdDirectPrint = 57608;
// The entity type that both ddBlockCount and the selection in ddOpBlockSeparateAll use; the two
// must agree, or the count would not follow what gets separated.
constexpr int kDdBlockType = 99;

// The cast is unchecked. It holds because these handlers are reached through the member table of
// CDudavUdaDoc at the end of the file, so a handler using it must not be listed in another class's
// table.
CDudavUdaDoc& ddDoc(PDispatch& self) { return static_cast<CDudavUdaDoc&>(self); }

// Sets the result and reports the call as done. A refused request also ends here, with its refusal
// in the value (0, -1 or false), so a client has to look at the result and not just at the call's
// success.
PHResult ddRet(PVariant& r, PVariant v) {
    r = std::move(v);
    return plat::P_S_OK;
}
PHResult ddShort(PVariant& r, int v) { return ddRet(r, PVariant::fromShort(int16_t(v))); }
PHResult ddBool(PVariant& r, bool v) { return ddRet(r, PVariant::fromBool(v)); }

// A coordinate as the coordinate entries take it: finite and within ±1e15.
bool ddCoordOk(double v) { return std::isfinite(v) && std::fabs(v) <= 1e15; }

// A point argument with both coordinates acceptable; missing otherwise.
bool ddPoint(const PVariant& v, tagDVT2D& out) {
    // The pointer is tested before its elements are read. On failure out is left unset, so callers
    // give up before using it.
    const double* d = plat::pPointArg(v, 2);
    if (!d || !ddCoordOk(d[0]) || !ddCoordOk(d[1])) return false;
    out = {d[0], d[1]};
    return true;
}

// The flags word of a request: its mode with the application's message and operation bits.
UINT ddFlags(int mode) {
    // The mode bits come from the argument alone: they are masked out of the two application
    // words, so an attribute bit there cannot turn one mode into another.
    return (UINT(mode) & OPAUTO_MODEMASK) | ((CKOxDa::sm_uAttrOpX | CKOxDa::sm_uAttrMsgX) & ~UINT(OPAUTO_MODEMASK)) |
           OPAUTO_STARTED;
}

// The position in this list is the view index clients use in ActiveView, ViewZoomAll and
// ViewZoomRect. It follows the order of ckGetViews, so an index may mean another view once windows
// are opened or closed.
std::vector<CZilView*> ddViews(CDudavUdaDoc& doc) {
    std::vector<CZilView*> out;
    // A closed drawing's windows may still be on their way out: it has none.
    if (doc.ckIsReleased()) return out;
    // Views of another class are skipped and take no index.
    for (CZilViewBase* v : doc.ckGetViews())
        if (auto* view = dynamic_cast<CZilView*>(v)) out.push_back(view);
    return out;
}

// The views an index names: all for -1, one for a valid index, none otherwise.
std::vector<CZilView*> ddViewsOf(CDudavUdaDoc& doc, int index) {
    std::vector<CZilView*> all = ddViews(doc);
    // Tested before the range check, which refuses the other negative values. With two views, 0
    // and 1 give one view, -1 gives both, and 2 or -2 give an empty list, on which the zoom
    // members answer 0.
    if (index == -1) return all;
    if (index < 0 || index >= int(all.size())) return {};
    return {all[size_t(index)]};
}

// ---- databases ----

PHResult ddGetWorkDB(PDispatch& self, PArgs, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CTvBaseX* x = doc.ckMakeWorkX();
    // Reading this property has an effect: Init runs again with a new result of _czNewWorkBb on
    // each read. Without a drawing database the facade is still handed out, but is not initialised
    // here.
    if (CZlBase* base = doc.ckGetDBase()) x->Init(base->_czNewWorkBb());
    return ddRet(r, PVariant::fromObject(PDispRef(x)));
}

PHResult ddGetDB(PDispatch& self, PArgs, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CTvBaseX* x = doc.ckMakeDbX();
    // The facade is pointed at the document's present database on each read; with no database it
    // gets null.
    x->SetZlBase(doc.ckGetDBase());
    return ddRet(r, PVariant::fromObject(PDispRef(x)));
}

// ---- views ----

PHResult ddGetViewCount(PDispatch& self, PArgs, PVariant& r) { return ddShort(r, int(ddViews(ddDoc(self)).size())); }

PHResult ddGetActiveView(PDispatch& self, PArgs, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    const std::vector<CZilView*> views = ddViews(doc);
    CZilView* active = doc.ckGetActiveView();
    // Looks the active view up in the same list that ddPutActiveView indexes, so a value read here
    // can be put back. The answer is -1 when no view is active or the active one is not in the
    // list.
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] == active) return ddShort(r, int(i));
    return ddShort(r, -1);
}

PHResult ddPutActiveView(PDispatch& self, const PVariant& v) {
    CDudavUdaDoc& doc = ddDoc(self);
    const std::vector<CZilView*> views = ddViews(doc);
    // A put has no result, so an index outside the list is ignored silently; a client learns the
    // outcome by reading ActiveView again. Putting back a -1 therefore changes nothing.
    if (v.i2 < 0 || v.i2 >= int(views.size())) return plat::P_S_OK;
    CZilView* view = views[size_t(v.i2)];
    if (view == doc.ckGetActiveView()) return plat::P_S_OK;
    // QMdiArea activates sub-windows, not the widgets inside them, so the parents are climbed
    // until the enclosing sub-window is found. If there is none, the loop ends without a change.
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
            sub->show();
            break;
        }
    return plat::P_S_OK;
}

PHResult ddViewZoomAll(PDispatch& self, PArgs a, PVariant& r) {
    bool zoomed = false;
    // The answer tells whether the index named a view: 1 for at least one, 0 for an empty list.
    for (CZilView* v : ddViewsOf(ddDoc(self), a[0].i2)) {
        v->kZoomAll(a[1].b ? 1 : 0);
        zoomed = true;
    }
    return ddShort(r, zoomed ? 1 : 0);
}

PHResult ddViewZoomRect(PDispatch& self, PArgs a, PVariant& r) {
    tagDVT2D p1, p2;
    if (!ddPoint(a[1], p1) || !ddPoint(a[2], p2)) return ddShort(r, 0);
    bool zoomed = false;
    // Unlike ViewZoomAll, the view's own answer counts here. With index -1 the result is 1 as soon
    // as one view took the rectangle, even if others refused it.
    for (CZilView* v : ddViewsOf(ddDoc(self), a[0].i2))
        if (v->cxZoomRect(p1, p2, a[3].b ? 1 : 0)) zoomed = true;
    return ddShort(r, zoomed ? 1 : 0);
}

PHResult ddGetActiveViewSize(PDispatch& self, PArgs a, PVariant&) {
    double* lo = plat::pPointArg(a[0], 2);
    double* hi = plat::pPointArg(a[1], 2);
    CZilView* view = ddDoc(self).ckGetActiveView();
    // Tested before anything is written, so without an active view both arrays keep what the
    // client sent.
    if (!lo || !hi || !view) return plat::P_S_OK;
    const QRect rc = view->rect();
    tagDVT2D c1, c2;
    view->kDCtoMM(CPoint(rc.left(), rc.top()), c1);
    // Uses left plus width because QRect::right() is one less: for a view 800 wide starting at 0
    // it gives 799, while the outer edge wanted here is 800.
    view->kDCtoMM(CPoint(rc.left() + rc.width(), rc.top() + rc.height()), c2);
    // Device y grows downward, so the converted corners can come in either order. With c1.y = 200
    // and c2.y = 0, lo gets 0 and hi gets 200.
    lo[0] = std::min(c1.x, c2.x);
    lo[1] = std::min(c1.y, c2.y);
    hi[0] = std::max(c1.x, c2.x);
    hi[1] = std::max(c1.y, c2.y);
    return plat::P_S_OK;
}

// ---- appending the work database ----

template <int AsCommand>
PHResult ddAppendWorkDB(PDispatch& self, PArgs a, PVariant& r) {
    // The tests run in a fixed order and the first failure decides the code: -1 commands locked,
    // -2 no work facade, -3 nothing to append, -4 bad mode or coordinate, -5 mode 1 without a
    // text. 0 means that the work was handed to the command. The two members built from this
    // template differ in the AsCommand value passed on.
    CDudavUdaDoc& doc = ddDoc(self);
    const int mode = a[0].i4;
    if (doc.ckIsCmdLocked()) return ddRet(r, PVariant::fromLong(-1));
    CTvBaseX* x = doc.ckGetWorkX();
    if (!x) return ddRet(r, PVariant::fromLong(-2));
    CZlEntGrp* grp = x->thisEntGrp();
    if (!x->GetZlBase() || !grp || grp->ckGetEntCn() == 0) return ddRet(r, PVariant::fromLong(-3));
    if ((mode != 0 && mode != 1) || !ddCoordOk(a[1].r8) || !ddCoordOk(a[2].r8)) return ddRet(r, PVariant::fromLong(-4));
    if (mode == 1 && a[3].str.isEmpty()) return ddRet(r, PVariant::fromLong(-5));
    // A disabled Qt window gets no mouse or keyboard input, so the main frame is enabled before
    // the command starts.
    if (CZilApp* app = ckGetZilApp())
        if (CMainFrame* frame = app->ckGetMainFrame()) frame->setEnabled(true);
    CZlBase* work = x->GetZlBase();
    // The pointer is taken first and then detached, so the facade no longer refers to a database
    // that now belongs to the command. A second append on the same facade answers -3 until a
    // database is attached again.
    x->SetZlBase(nullptr);
    doc.cmdAppendWorkDB(work, mode, a[1].r8, a[2].r8, a[3].str, AsCommand);
    return ddRet(r, PVariant::fromLong(0));
}

// ---- point requests ----

template <int Mode>
PHResult ddGetPoint(PDispatch& self, PArgs a, PVariant& r) {
    // The outputs are read before they are written: their initial values are the current point the
    // request starts with. An unacceptable one ends the call with 0 and leaves both as sent.
    if (!ddCoordOk(*a[0].pR8) || !ddCoordOk(*a[1].pR8)) return ddShort(r, 0);
    // The point mode is shared by the whole program, so this choice is also what GetPointMode
    // reports: the stored 1 reads as 2.
    if (Mode == 2) _CKMVar::sm_iPmode = 1;
    CXPointRequest req;
    req.mode = Mode;
    req.current = {*a[0].pR8, *a[1].pR8};
    // Waits for the user. The point is copied back whatever the status, so the client must check
    // for 1 before using the coordinates.
    const CXPointResult got = cxRequestPoint(ddDoc(self), req);
    *a[0].pR8 = got.point.x;
    *a[1].pR8 = got.point.y;
    return ddShort(r, got.status);
}

// A request from (x0, y0); with 1 the point given into out.
int ddRubber(CDudavUdaDoc& doc, int mode, double x0, double y0, tagDVT2D current, tagDVT2D& out) {
    // Shared by the corner, rubber, angle and distance requests. out is set for every status, not
    // just for 1, so the caller decides whether to pass it on.
    CXPointRequest req;
    req.mode = mode;
    req.start = {x0, y0};
    req.current = current;
    const CXPointResult got = cxRequestPoint(doc, req);
    out = got.point;
    return got.status;
}

template <int Mode>
PHResult ddGetCorner(PDispatch& self, PArgs a, PVariant& r) {
    // The first two arguments are the fixed start; the last two carry the current point in and the
    // resulting point out. OpGetCorner and OpGetRubber differ in the mode alone, 3 or 4.
    tagDVT2D p;
    if (!ddCoordOk(a[0].r8) || !ddCoordOk(a[1].r8) || !ddCoordOk(*a[2].pR8) || !ddCoordOk(*a[3].pR8))
        return ddShort(r, 0);
    const int status = ddRubber(ddDoc(self), Mode, a[0].r8, a[1].r8, {*a[2].pR8, *a[3].pR8}, p);
    *a[2].pR8 = p.x;
    *a[3].pR8 = p.y;
    return ddShort(r, status);
}

template <bool Angle>
PHResult ddGetMeasure(PDispatch& self, PArgs a, PVariant& r) {
    // Asks for a point with the same mode as OpGetRubber, then answers with a measure from the
    // start to that point instead of the point itself.
    CDudavUdaDoc& doc = ddDoc(self);
    if (!ddCoordOk(a[0].r8) || !ddCoordOk(a[1].r8)) return ddShort(r, 0);
    const tagDVT2D from{a[0].r8, a[1].r8};
    tagDVT2D p;
    CZlBase* base = doc.ckGetDBase();
    // The client sends no current point here, so the drawing's own is taken, or the start point
    // when there is no database.
    const tagDVT2D current = base ? base->ckGetCurrentVt() : from;
    const int status = ddRubber(doc, 4, from.x, from.y, current, p);
    // The output is written for status 1 alone; otherwise it keeps the client's initial value. A
    // line angle of pi/2 comes out as 90, a distance in drawing units as it is.
    if (status == 1) *a[2].pR8 = Angle ? _kGetAngleLine2P(from, p) * kDdDegPerRad : kDistance2D(&from, &p);
    return ddShort(r, status);
}

// ---- selection requests ----

int ddSelectMode(int kind) {
    // Clients number the selection kinds differently from the operation's modes: 3 becomes 5, 4
    // becomes 6, 5 becomes 3 and 6 becomes 4. Kind 9 gives mode 0, because mode 9 is requested
    // through OpSelSingle. Kinds outside 0 to 13 also give 0.
    static constexpr int kModes[14] = {0, 1, 2, 5, 6, 3, 4, 7, 8, 0, 10, 11, 12, 13};
    return kind >= 0 && kind <= 13 ? kModes[kind] : 0;
}

PHResult ddOpSelect(PDispatch& self, PArgs a, PVariant& r) {
    return ddShort(r, ddDoc(self).XOpSelect(ddFlags(ddSelectMode(a[0].i2))));
}
PHResult ddOpSelSingle(PDispatch& self, PArgs, PVariant& r) { return ddShort(r, ddDoc(self).XOpSelect(ddFlags(9))); }
PHResult ddOpSelLoop(PDispatch& self, PArgs a, PVariant& r) {
    // An unknown kind is not refused but treated as 0: 5 stays 5, while 6 and -1 become 0.
    const int kind = a[0].i2 >= 0 && a[0].i2 <= 5 ? a[0].i2 : 0;
    return ddShort(r, ddDoc(self).XOpSelLoop(ddFlags(kind)));
}
PHResult ddOpSelOutline(PDispatch& self, PArgs a, PVariant& r) {
    // Same fallback as for the loop selection, but the highest kind here is 4.
    const int kind = a[0].i2 >= 0 && a[0].i2 <= 4 ? a[0].i2 : 0;
    return ddShort(r, ddDoc(self).XOpSelOutline(ddFlags(kind)));
}
// Stands in for members that have no operation here. They keep their entries because removing one
// would move the dispatch ids of the members after it.
PHResult ddMinusOne(PDispatch&, PArgs, PVariant& r) { return ddShort(r, -1); }

// Selects with mode 10 or 11 and answers the number of selected entities, with the drawing's
// current point in the outputs. These are zeroed before the request, so a request that ended with
// 0 (answered as -1) leaves 0, 0 and not the client's initial values. A kind other than 1 counts
// as 0.
PHResult ddOpSelCrossEx(PDispatch& self, PArgs a, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    *a[1].pR8 = 0.0;
    *a[2].pR8 = 0.0;
    const int kind = a[0].i2 == 1 ? 1 : 0;
    if (doc.XOpSelect(ddFlags(10 + kind)) == 0) return ddShort(r, -1);
    CZlBase* base = doc.ckGetDBase();
    if (!base) return ddShort(r, 0);
    // Read after the request has returned, so that it is the current point as the selection left
    // it.
    const tagDVT2D p = base->ckGetCurrentVt();
    *a[1].pR8 = p.x;
    *a[2].pR8 = p.y;
    return ddShort(r, base->ckGetSelCn());
}

// ---- commands ----

PHResult ddOpToDefault(PDispatch& self, PArgs, PVariant&) {
    ddDoc(self).ckCmdToolDefault();
    return plat::P_S_OK;
}

PHResult ddOpExecParam(PDispatch& self, PArgs, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CZlBase* base = doc.ckGetDBase();
    // Tested before the request is made, so a drawing without parameters answers -1 at once
    // instead of waiting for the user.
    if (!base || base->ckGetParamCn() == 0) return ddShort(r, -1);
    return ddShort(r, doc.XOpExecParam(ddFlags(0)));
}

PHResult ddOpExecParamEx(PDispatch& self, PArgs a, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CZlBase* base = doc.ckGetDBase();
    if (!base || base->ckGetParamCn() == 0) return ddShort(r, -1);
    return ddShort(r, doc.XOpExecParamEx(ddFlags(0), a[0].str, a[1].b ? 1 : 0));
}

// Pattern execution has no operation: the wait answers 2 at once. A request the factory cannot
// start ends the same way.
PHResult ddOpExecPattern(PDispatch& self, PArgs, PVariant& r) {
    return ddShort(r, ddDoc(self).XOpExecPattern(ddFlags(0)));
}

PHResult ddUpdateOpeByDef(PDispatch& self, PArgs, PVariant&) {
    // Without a current operation there is nothing to tell about the changed definition, and the
    // call does nothing.
    if (CKOperate* op = ddDoc(self).ckGetOperate()) op->ckOnDefChange(1);
    return plat::P_S_OK;
}

// Every block, nested ones too, replaced by its members in one undoable step.
int ddBlockCount(CZlEntGrp* grp) {
    // Counts the blocks standing directly in the group; a block inside another block is not seen
    // until its parent has been separated.
    int n = 0;
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (CZlEnt* e = grp->ckGetEntAt(i); e && e->ckType() == kDdBlockType) ++n;
    return n;
}

PHResult ddOpBlockSeparateAll(PDispatch& self, PArgs, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CZlEntGrp* grp = doc.thisEntGrp();
    if (!grp) return ddShort(r, 1);
    for (int before = ddBlockCount(grp); before > 0;) {
        if (!grp->ckSelEntType(kDdBlockType)) break;
        doc.ckSepBlock(1);
        const int after = ddBlockCount(grp);
        if (after >= before) break;
        before = after;
    }
    return ddShort(r, 1);
}

// ---- drawing and files ----

PHResult ddReDrawAll(PDispatch& self, PArgs, PVariant&) {
    ddDoc(self).ckReDrawViews();
    return plat::P_S_OK;
}

PHResult ddReDrawRect(PDispatch& self, PArgs a, PVariant&) {
    tagDVT2D p1, p2;
    // Both corners must be acceptable; otherwise nothing is redrawn and the call still succeeds.
    if (ddPoint(a[0], p1) && ddPoint(a[1], p2)) ddDoc(self).ckReDrawReg(&p1, &p2);
    return plat::P_S_OK;
}

// The modification time of a file; invalid when there is none.
QDateTime ddFileTime(const QString& path) {
    // A folder counts as no file, and so does an empty path.
    const QFileInfo info(path);
    return path.isEmpty() || !info.isFile() ? QDateTime() : info.lastModified();
}

// The switch is on for the save only: a failed or cancelled save does not leave it on. A save
// that did not put the drawing on disk is an automation error with the reason the user would
// have read.
template <bool As>
PHResult ddSave(PDispatch& self, PArgs, PVariant&) {
    CDudavUdaDoc& doc = ddDoc(self);
    // Taken before the save, because a changed time is what later shows that the file was written.
    const QDateTime before = ddFileTime(doc.GetPathName());
    // Must exist before the save starts: the texts of the boxes shown meanwhile become the error's
    // reason.
    DuBoxWatch boxes;
    _CKMVar::szl_bOnActiveX = 1;
    if (As)
        doc.OnFileSaveAs();
    else
        doc.OnFileSave();
    _CKMVar::szl_bOnActiveX = 0;
    // Read again, since saving under a new name can change the path.
    const QString path = doc.GetPathName();
    const QDateTime after = ddFileTime(path);
    // Three things must hold: the file exists, its time differs from the one noted before, and the
    // document no longer counts as modified. A cancelled SaveAs leaves path and time as they were,
    // so it ends as an error.
    if (after.isValid() && after != before && !doc.IsModified()) return plat::P_S_OK;
    QString why = boxes.texts();
    // A cancelled dialog may leave no box text. The message then names the file, or the title for
    // a drawing that has no path yet.
    if (why.isEmpty())
        why = (path.isEmpty() ? doc.GetTitle() : path) + QStringLiteral("\nを保存できませんでした。");
    duSetAutomationError(why);
    return plat::P_E_FAIL;
}

PHResult ddSetPathName(PDispatch& self, PArgs a, PVariant&) {
    // The cast makes the name lookup start in CZilDoc, so a SetPathName declared in CDudavUdaDoc
    // cannot hide the two-argument one meant here.
    static_cast<CZilDoc&>(ddDoc(self)).SetPathName(a[0].str, a[1].b ? TRUE : FALSE);
    return plat::P_S_OK;
}

PHResult ddGetPathName(PDispatch& self, PArgs a, PVariant& r) {
    const QString path = ddDoc(self).GetPathName();
    // A drawing that was not saved yet has no path; the client's string is then left as sent.
    if (path.isEmpty()) return ddBool(r, false);
    *a[0].pStr = path;
    return ddBool(r, true);
}

PHResult ddQuitDB(PDispatch& self, PArgs a, PVariant&) {
    ddDoc(self).cxQuitDB(a[0].b ? 1 : 0);
    return plat::P_S_OK;
}

PHResult ddGetDocIndex(PDispatch& self, PArgs, PVariant& r) {
    CZilApp* app = ckGetZilApp();
    // -1 stands for no application object; otherwise the application's own index of this document
    // is passed on.
    return ddShort(r, app ? app->ckGetDocIndex(&ddDoc(self)) : -1);
}

// Picks the save call at compile time, so that the three members share one set of argument checks.
enum class DdSave { Pic, PicSel, Symb };

template <DdSave K>
PHResult ddSavePic(PDispatch& self, PArgs a, PVariant& r) {
    // Here base is the reference point of the saved picture or symbol, not the drawing database as
    // elsewhere in these functions.
    tagDVT2D base;
    if (a[0].str.isEmpty() || !ddPoint(a[1], base)) return ddBool(r, false);
    CDudavUdaDoc& doc = ddDoc(self);
    const int ask = a[2].b ? 1 : 0;
    DuBoxWatch boxes;
    int ok = 0;
    // SavePic and SavePicSel differ in the third argument, 0 or 1; a symbol goes through its own
    // call.
    switch (K) {
    case DdSave::Pic: ok = doc.ckSavePicEx(a[0].str, &base, 0, ask); break;
    case DdSave::PicSel: ok = doc.ckSavePicEx(a[0].str, &base, 1, ask); break;
    case DdSave::Symb: ok = doc.ckSaveSymbEx(a[0].str, &base, ask); break;
    }
    return ddBool(r, ok != 0);
}

// ---- origin and point mode ----

PHResult ddSetOrigin(PDispatch& self, PArgs a, PVariant& r) {
    // The given point becomes the origin by moving with its negative: for (100, 50) the calls
    // below get -100 and -50.
    tagDVT2D p;
    if (!ddPoint(a[0], p)) return ddShort(r, 0);
    CDudavUdaDoc& doc = ddDoc(self);
    CZlBase* base = doc.ckGetDBase();
    if (!base) return ddShort(r, 0);
    // The undoable origin move of the origin command.
    if (_ckCmdChxZlBaseOrgVt(base, -p.x, -p.y)) doc.ckOnChxZlBaseOrgVt(-p.x, -p.y);
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    return ddShort(r, 1);
}

// Turns a stored point mode into the client's number: 0 to 4 become 1 to 5, 5 becomes 13, and 6 to
// 12 stay. For example 4 reads as 5, 5 as 13 and 6 as 6.
int ddPmodeToAuto(int m) { return m < 5 ? m + 1 : m == 5 ? 13 : m; }
// The inverse of ddPmodeToAuto; change the two together, or a mode read by a client and put back
// would become another one.
int ddPmodeFromAuto(int a) { return a == 13 ? 5 : a <= 5 ? a - 1 : a; }

PHResult ddGetPointMode(PDispatch&, PArgs, PVariant& r) { return ddShort(r, ddPmodeToAuto(_CKMVar::sm_iPmode)); }

PHResult ddSetPointMode(PDispatch&, PArgs a, PVariant& r) {
    const int mode = a[0].i2;
    // Client numbers start at 1, so the 0 for a refusal cannot be mistaken for a previous mode.
    if (mode < 1 || mode > 13) return ddShort(r, 0);
    // Read before the mode is overwritten: the answer is the previous mode, in client numbering,
    // which the client can set again later.
    const int old = ddPmodeToAuto(_CKMVar::sm_iPmode);
    _CKMVar::sm_iPmode = ddPmodeFromAuto(mode);
    return ddShort(r, old);
}

// ---- scale and print layout ----

bool ddScaleOk(double v) { return std::isfinite(v) && v >= 1e-6 && v <= 1e15; }

PHResult ddSetEnvPscale(PDispatch& self, PArgs a, PVariant& r) {
    CDudavUdaDoc& doc = ddDoc(self);
    CZlBase* base = doc.ckGetDBase();
    // The client gives the scale's denominator and its reciprocal is stored: 100 becomes 0.01.
    // ddScaleOk stands before the division, so zero does not get that far.
    if (!base || !ddScaleOk(a[0].r8) || !base->ckGetCZlEnv()->ckSetPScaleEx(1.0 / a[0].r8)) return ddShort(r, 0);
    doc.cxUpdateBarScale();
    return ddShort(r, 1);
}

PHResult ddUpdateBarPscale(PDispatch& self, PArgs, PVariant&) {
    ddDoc(self).cxUpdateBarScale();
    return plat::P_S_OK;
}

PHResult ddGetPrintBaseType(PDispatch& self, PArgs, PVariant& r) {
    int type = 0;
    if (CZlBase* base = ddDoc(self).ckGetDBase()) base->ckGetPrintBaseType(&type);
    return ddShort(r, type);
}

PHResult ddSetPrintBaseType(PDispatch& self, PArgs a, PVariant&) {
    // Any value other than 0 is stored as 1.
    const int type = a[0].i2 != 0 ? 1 : 0;
    if (CZlBase* base = ddDoc(self).ckGetDBase()) base->ckSetPrintBaseType(&type);
    return plat::P_S_OK;
}

PHResult ddSetPrintOrgVt(PDispatch& self, PArgs a, PVariant&) {
    CZlBase* base = ddDoc(self).ckGetDBase();
    if (!base || !ddCoordOk(a[0].r8) || !ddCoordOk(a[1].r8)) return plat::P_S_OK;
    const tagDVT2D org{a[0].r8, a[1].r8};
    base->ckSetPrintOrgVt(&org);
    double scale = 0.0;
    // A layout with an origin but no usable scale gets scale 1. A scale already stored, such as
    // 0.01, is kept.
    if (!base->ckGetPrintScale(&scale) || scale == 0.0) {
        const double one = 1.0;
        base->ckSetPrintScale(&one);
    }
    return plat::P_S_OK;
}

// Zero, negative, too small or too large scales are refused and the scale kept.
PHResult ddSetPrintScale(PDispatch& self, PArgs a, PVariant& r) {
    CZlBase* base = ddDoc(self).ckGetDBase();
    if (!base || !ddScaleOk(a[0].r8)) return ddBool(r, false);
    // Stored as given, not as a reciprocal as in ddSetEnvPscale: a client's 0.01 stays 0.01.
    base->ckSetPrintScale(&a[0].r8);
    return ddBool(r, true);
}

PHResult ddPrintDoc(PDispatch& self, PArgs, PVariant&) {
    // The command is posted, so the call returns before printing begins and the client gets no
    // word of the outcome. Without an active view nothing is posted.
    if (CZilView* view = ddDoc(self).ckGetActiveView()) tvui::PostMessage(view, WM_COMMAND, kDdDirectPrint, 0);
    return plat::P_S_OK;
}

PHResult ddGetPrintOrgVt(PDispatch& self, PArgs a, PVariant& r) {
    double* d = plat::pPointArg(a[0], 2);
    CZlBase* base = ddDoc(self).ckGetDBase();
    if (!d || !base) return ddBool(r, false);
    tagDVT2D org{0.0, 0.0};
    const int ok = base->ckGetPrintOrgVt(&org);
    // When no origin is available the array is set to 0, 0 and the answer is false; the earlier
    // return for a missing array or database leaves it untouched.
    d[0] = ok ? org.x : 0.0;
    d[1] = ok ? org.y : 0.0;
    return ddBool(r, ok != 0);
}

PHResult ddGetPrintScale(PDispatch& self, PArgs, PVariant& r) {
    double scale = 1.0;
    CZlBase* base = ddDoc(self).ckGetDBase();
    // Set to 1 again on failure, so the answer does not depend on what the failed call left in the
    // variable.
    if (!base || !base->ckGetPrintScale(&scale)) scale = 1.0;
    return ddRet(r, PVariant::fromDouble(scale));
}

// Writes four doubles in the order min x, min y, max x, max y, so callers must have asked
// pPointArg for 4 elements.
void ddWriteReg(double* d, const CKDReg2D& reg) {
    d[0] = reg.vmin.x;
    d[1] = reg.vmin.y;
    d[2] = reg.vmax.x;
    d[3] = reg.vmax.y;
}

PHResult ddGetPrintPaperSize(PDispatch&, PArgs a, PVariant& r) {
    double* size = plat::pPointArg(a[0], 2);
    double* margins = plat::pPointArg(a[1], 4);
    if (!size || !margins) return ddBool(r, false);
    tagDVT2D paper{0.0, 0.0};
    CKDReg2D marg;
    // Both arrays are checked and the lookup has succeeded before anything is written, so on false
    // the client's arrays stay as sent. The size does not come from this document, whose object is
    // not used.
    if (!_kGetPrintPaperSize(paper, &marg)) return ddBool(r, false);
    size[0] = paper.x;
    size[1] = paper.y;
    ddWriteReg(margins, marg);
    return ddBool(r, true);
}

PHResult ddGetPrintDataReg(PDispatch& self, PArgs a, PVariant& r) {
    double* d = plat::pPointArg(a[0], 4);
    CZlBase* base = ddDoc(self).ckGetDBase();
    if (!d || !base) return ddBool(r, false);
    CKDReg2D reg;
    // A printable selection takes precedence over the whole print region; the answer is true in
    // both cases and does not tell which one was measured.
    if (base->ckIsSelPrintAble())
        base->ckGetReg2D_Sel(&reg, 0);
    else
        base->ckGetReg2D_Print(&reg);
    ddWriteReg(d, reg);
    return ddBool(r, true);
}

PHResult ddIsSheetInfoValid(PDispatch& self, PArgs, PVariant& r) {
    CZlBase* base = ddDoc(self).ckGetDBase();
    return ddBool(r, base && base->ckIsPrnSheetEnableDisp());
}

PHResult ddGetPrintAngle(PDispatch& self, PArgs, PVariant& r) {
    double angle = 0.0;
    CZlBase* base = ddDoc(self).ckGetDBase();
    if (!base || !base->ckGetPrintAngle(&angle)) angle = 0.0;
    // Converted to degrees for the client: a stored pi/2 is answered as 90. With no angle
    // available the answer is 0.
    return ddRet(r, PVariant::fromDouble(angle * kDdDegPerRad));
}

// The print sheet's angle entry takes -360 to 360 degrees.
PHResult ddSetPrintAngle(PDispatch& self, PArgs a, PVariant& r) {
    // The finite test is needed beside the range test, because comparing NaN with 360 is false and
    // would let it through.
    if (!std::isfinite(a[0].r8) || std::fabs(a[0].r8) > 360.0) return ddBool(r, false);
    const double angle = a[0].r8 * kDdRadPerDeg;
    if (CZlBase* base = ddDoc(self).ckGetDBase()) base->ckSetPrintAngle(&angle);
    return ddBool(r, true);
}

PHResult ddClearPrnSheet(PDispatch& self, PArgs, PVariant&) {
    ddDoc(self).cxClearPrnSheet();
    return plat::P_S_OK;
}

using plat::pGet;
using plat::pGetPut;
using plat::pMethod;

// The interface: dispatch id = position.
constexpr plat::PMember kDdDocMembers[] = {
    pGet("WorkDB", PKind::Object, ddGetWorkDB),
    pGet("DB", PKind::Object, ddGetDB),
    pGet("ViewCount", PKind::Short, ddGetViewCount),
    pGetPut("ActiveView", PKind::Short, ddGetActiveView, ddPutActiveView),
    pMethod("cmdAppendWorkDB", PKind::Long, {kL, kD, kD, kT}, ddAppendWorkDB<0>),
    pMethod("cmdAppendWorkDB_Old", PKind::Long, {kL, kD, kD, kT}, ddAppendWorkDB<1>),
    pMethod("OpGetPoint", PKind::Short, {kOutD, kOutD}, ddGetPoint<0>),
    pMethod("OpGetFreePoint", PKind::Short, {kOutD, kOutD}, ddGetPoint<1>),
    pMethod("OpGetAutoPoint", PKind::Short, {kOutD, kOutD}, ddGetPoint<2>),
    pMethod("OpGetCorner", PKind::Short, {kD, kD, kOutD, kOutD}, ddGetCorner<3>),
    pMethod("OpGetRubber", PKind::Short, {kD, kD, kOutD, kOutD}, ddGetCorner<4>),
    pMethod("OpGetAngle", PKind::Short, {kD, kD, kOutD}, ddGetMeasure<true>),
    pMethod("OpGetDist", PKind::Short, {kD, kD, kOutD}, ddGetMeasure<false>),
    pMethod("OpSelect", PKind::Short, {kS}, ddOpSelect),
    pMethod("OpSelSingle", PKind::Short, {}, ddOpSelSingle),
    pMethod("OpSelLoop", PKind::Short, {kS}, ddOpSelLoop),
    pMethod("OpSelOutline", PKind::Short, {kS}, ddOpSelOutline),
    pMethod("OpSelSymb", PKind::Short, {kS}, ddMinusOne),
    pMethod("OpSelForGroup", PKind::Short, {kS}, ddMinusOne),
    pMethod("OpToDefault", PKind::Void, {}, ddOpToDefault),
    pMethod("ReDrawAll", PKind::Void, {}, ddReDrawAll),
    pMethod("ReDrawRect", PKind::Void, {kV, kV}, ddReDrawRect),
    pMethod("Save", PKind::Void, {}, ddSave<false>),
    pMethod("SaveAs", PKind::Void, {}, ddSave<true>),
    pMethod("SetPathName", PKind::Void, {kT, kB}, ddSetPathName),
    pMethod("GetPathName", PKind::Bool, {{PKind::OutString}}, ddGetPathName),
    pMethod("QuitDB", PKind::Void, {kB}, ddQuitDB),
    pMethod("ViewZoomAll", PKind::Short, {kS, kB}, ddViewZoomAll),
    pMethod("SetOrigin", PKind::Short, {kV}, ddSetOrigin),
    pMethod("GetPointMode", PKind::Short, {}, ddGetPointMode),
    pMethod("SetPointMode", PKind::Short, {kS}, ddSetPointMode),
    pMethod("GetDocIndex", PKind::Short, {}, ddGetDocIndex),
    pMethod("SavePic", PKind::Bool, {kT, kV, kB}, ddSavePic<DdSave::Pic>),
    pMethod("SavePicSel", PKind::Bool, {kT, kV, kB}, ddSavePic<DdSave::PicSel>),
    pMethod("SaveSymb", PKind::Bool, {kT, kV, kB}, ddSavePic<DdSave::Symb>),
    pMethod("OpExecParam", PKind::Short, {}, ddOpExecParam),
    pMethod("ViewZoomRect", PKind::Short, {kS, kV, kV, kB}, ddViewZoomRect),
    pMethod("SetEnvPscale", PKind::Short, {kD}, ddSetEnvPscale),
    pMethod("UpdateBarPscale", PKind::Void, {}, ddUpdateBarPscale),
    pMethod("GetPrintBaseType", PKind::Short, {}, ddGetPrintBaseType),
    pMethod("SetPrintBaseType", PKind::Void, {kS}, ddSetPrintBaseType),
    pMethod("SetPrintOrgVt", PKind::Void, {kD, kD}, ddSetPrintOrgVt),
    pMethod("SetPrintScale", PKind::Bool, {kD}, ddSetPrintScale),
    pMethod("PrintDoc", PKind::Void, {}, ddPrintDoc),
    pMethod("GetPrintOrgVt", PKind::Bool, {kV}, ddGetPrintOrgVt),
    pMethod("GetPrintScale", PKind::Double, {}, ddGetPrintScale),
    pMethod("GetPrintPaperSize", PKind::Bool, {kV, kV}, ddGetPrintPaperSize),
    pMethod("GetPrintDataReg", PKind::Bool, {kV}, ddGetPrintDataReg),
    pMethod("IsSheetInfoValid", PKind::Bool, {}, ddIsSheetInfoValid),
    pMethod("GetPrintAngle", PKind::Double, {}, ddGetPrintAngle),
    pMethod("SetPrintAngle", PKind::Bool, {kD}, ddSetPrintAngle),
    pMethod("UpdateOpeByDef", PKind::Void, {}, ddUpdateOpeByDef),
    pMethod("OpExecPattern", PKind::Short, {}, ddOpExecPattern),
    pMethod("GetActiveViewSize", PKind::Void, {kV, kV}, ddGetActiveViewSize),
    pMethod("OpSelCrossEx", PKind::Short, {kS, kOutD, kOutD}, ddOpSelCrossEx),
    pMethod("OpExecParamEx", PKind::Short, {kT, kB}, ddOpExecParamEx),
    pMethod("OpBlockSeparateAll", PKind::Short, {kB}, ddOpBlockSeparateAll),
    pMethod("ClearPrnSheet", PKind::Void, {}, ddClearPrnSheet),
};
// Because ids are positions, inserting or removing an entry renumbers those after it for clients
// that kept an id. The assertion stops a changed count, but not two entries swapped; new members
// belong at the end, with this number raised.
static_assert(std::size(kDdDocMembers) == 58);

} // namespace

// Binds the member table to the class, which is what makes the cast in ddDoc valid for its
// handlers.
const plat::PClassInfo CDudavUdaDoc::s_info{"CDudavUdaDoc", nullptr, kDdDocMembers};
