#pragma once
// The view base that the application's drawing views derive from: it owns the view's drawing
// surface, converts between drawing millimetres and device units through it, follows moves
// of the drawing origin and takes the update hints the database sends (0 all, 1 a region,
// 16 and 17 entities into the off-screen picture). The database library has no widgets: the
// view reaches its window through CZilViewWindow, which the application's view implements,
// and the active view of the application through a hook the frame layer installs.

#include "db/draw/kdc.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

#include <functional>

class CZilDocBase;
class CZlBase;
class _CZlHintIdx;

// What the view base asks of its window.
class CZilViewWindow {
public:
    virtual ~CZilViewWindow() = default;
    // The client rectangle (left and top 0).
    virtual CRect ckGetClientRect() const = 0;
    // Marks a client rectangle (all of it for null) for repainting, erasing it first when
    // erase is set.
    virtual void ckInvalidateRect(const CRect* rect, int erase) = 0;
    // Enables or disables mouse and key input to the window.
    virtual void ckEnableWindow(int enable) = 0;
    // Device to logical coordinates of a client device context as the view prepares it. The
    // application's views use one device pixel per unit with both origins at 0, so the points
    // stay as they are unless a window says otherwise.
    virtual void ckDPtoLP(POINT* pts, int n) const {
        (void)pts;
        (void)n;
    }
};

// The view base.
class CZilViewBase {
public:
    // The hook answering the application's active view (null when there is none).
    using ActiveViewHook = std::function<CZilViewBase*()>;

    CZilViewBase();
    // Leaves its document's view list.
    virtual ~CZilViewBase();
    CZilViewBase(const CZilViewBase&) = delete;
    CZilViewBase& operator=(const CZilViewBase&) = delete;

    // The document (null until a document adds the view).
    CZilDocBase* GetDocument() const { return m_pDocument; }
    // The drawing surface.
    CKDC& theKDC() { return m_kdc; }
    const CKDC& theKDC() const { return m_kdc; }
    // The window (null while the view has none; the window must outlive its use here).
    void ckSetWindow(CZilViewWindow* window) { m_pWindow = window; }
    CZilViewWindow* thisWindow() const { return m_pWindow; }

    // ---- world to device (sx, sy, ox, oy of the surface) ----
    void kMMtoDC(tagDVT2D p, tagDVT2D& out) const { m_kdc.kMMtoDC(p, out); }
    void kMMtoDC(const tagDVT2D* p, tagDVT2D* out) const { m_kdc.kMMtoDC(p, out); }
    double kMMtoDC(double len) const { return m_kdc.kMMtoDC(len); }
    void kMMtoDC(int n, const tagDVT2D* in, tagDVT2D* out) const { m_kdc.kMMtoDC(n, in, out); }
    void kMMtoIDC(int n, const tagDVT2D* in, CPoint* out) const { m_kdc.kMMtoIDC(n, in, out); }
    void kMMtoIDC(const tagDVT2D& in, CPoint& out) const { m_kdc.kMMtoIDC(in, out); }
    void kMMtoIDC(const CKDReg2D& reg, CRect& out) const { m_kdc.kMMtoIDC(reg, out); }
    // ---- device to world ----
    void kDCtoMM(CPoint p, tagDVT2D& out) const { m_kdc.kDCtoMM(p, out); }
    void kDCtoMM(tagDVT2D p, tagDVT2D& out) const { m_kdc.kDCtoMM(p, out); }
    double kDCtoMM(int len) const { return m_kdc.kDCtoMM(len); }
    double kXDCtoMM(int x) const { return m_kdc.kXDCtoMM(x); }
    double kYDCtoMM(int y) const { return m_kdc.kYDCtoMM(y); }
    // Minimum x from the left edge, minimum y from the bottom edge, maximum x from the right
    // edge, maximum y from the top edge.
    void kDCtoMM(const CRect& r, CKDReg2D& out) const { m_kdc.kDCtoMM(r, out); }
    // Device to logical coordinates in place, through the window; unchanged without one.
    void kDPtoLP(CPoint& p) const;
    void kDPtoLP(CRect& r) const;

    // The drawing origin moved by (dx, dy): the surface follows.
    void ckOnChxZlBaseOrgVt(double dx, double dy) { m_kdc.ckOnChxZlBaseOrgVt(dx, dy); }

    // Invalidates the whole client area with erasing.
    virtual void ckRedraw();
    // The update hints: 0 redraws everything (ckRedraw); 1 with a CKDReg2D (or null)
    // invalidates the device rectangle of the region within the client area (all for null);
    // 16 and 17 with a _CZlHintIdx draw its entities into the surface's off-screen picture
    // and invalidate the client area, unless the request asks to delay; other kinds invalidate
    // all. sender is the view the request came from (null: none).
    virtual void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object);
    // A modal dialog starts or ends: input to the window is disabled or enabled again.
    virtual void BeginModalState();
    virtual void EndModalState();

    // The active view of the application, as the installed hook answers; null without hook.
    static CZilViewBase* _ckGetActiveViewBase();
    // Installs the hook (an empty one removes it); the previous one.
    static ActiveViewHook ckSetActiveViewHook(ActiveViewHook hook);

protected:
    // Draws entities of grp into the surface's off-screen picture, clipped to it, with the
    // surface as the one size-dependent entities measure against: the count indexes of list
    // when list is given (a = count), else the range a..b; their extent into out when asked.
    // 0 without a group or a picture. With rec, the members' pixels are handed to it.
    int ckDrawEntsIntoPicture(CZlEntGrp* grp, int a, int b, const int* list, CKDReg2D* out,
                              zldraw::SelPrints* rec = nullptr);

private:
    friend class CZilDocBase;

    CKDC m_kdc;
    CZilDocBase* m_pDocument = nullptr;
    CZilViewWindow* m_pWindow = nullptr;
};

// Half the length of construction lines drawn across the active view: (client width in
// pixels / x scale of its surface) x the construction-line length factor of the drawing's
// defaults x 0.5; 1.0 without an active view. The drawing is base, or the active view's
// document's when base is null.
double _kGetClineHalfLen(CZlBase* base);
