#pragma once
// The document base that every program's documents derive from (the application's document
// and the windowless documents of the converters): it owns one drawing database for its
// whole life, keeps the modified flag and the list of its views, forwards the questions the
// views ask of a document to the database and finds the surface that shows the most of it.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <QObject>

#include <memory>
#include <vector>

class CKDC;
class CKDReg2D;
class CZilViewBase;
class CZlBase;
class CZlEntGrp;

class CZilDocBase : public QObject {
public:
    // A new database with the default constructor (printer resolution read).
    CZilDocBase();
    // A new database built for the conversion mode (the printer is not asked when it is
    // non-zero; the process-wide conversion mode becomes convertMode).
    explicit CZilDocBase(int convertMode);
    // Destroys the database; the views stay but lose their document.
    ~CZilDocBase() override;
    CZilDocBase(const CZilDocBase&) = delete;
    CZilDocBase& operator=(const CZilDocBase&) = delete;

    // ---- framework document ----
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = 1) { m_bModified = modified; }
    // Empties the contents (nothing at this level) and clears the modified flag; 1.
    virtual BOOL OnNewDocument();
    virtual void DeleteContents() {}
    // The file the document was loaded from or last saved to (none at this level).
    virtual QString ckGetDocPathName() const { return QString(); }
    // The views in the order they were added.
    const std::vector<CZilViewBase*>& ckGetViews() const { return m_views; }
    // Adds a view (once) and makes this its document.
    void AddView(CZilViewBase* view);
    // Removes a view; it keeps no document.
    void RemoveView(CZilViewBase* view);
    // Hands the hint to every view but the sender, in view order.
    void UpdateAllViews(CZilViewBase* sender, LPARAM hint = 0, void* object = nullptr);

    // ---- the database ----
    CZlBase* thisDbBase() const { return m_pBase.get(); }
    CZlBase* ckGetDBase() const { return m_pBase.get(); }
    CZlEntGrp* thisEntGrpRoot() const;
    // The group being edited (the root unless a block is open).
    CZlEntGrp* thisEntGrp() const;
    // 1 while a block is open for editing.
    int IsBlkEditing() const;

    // ---- forwarders (1 only with a database that answers non-zero) ----
    int ckIsPrintAble();
    int ckIsSelPrintAble();
    int ckGetReg2D_Print(CKDReg2D* out);
    int ckGetSelReg2D_Print(CKDReg2D* out);
    // 1 without a database or when it reports empty for mode (non-zero: the root group).
    int ckIsEmpty(int mode);

    // ---- snap rounding of the drawing's environment (values unchanged without a database) ----
    double _ckSnapRound(double x);
    void _ckSnapRound(tagDVT2D in, tagDVT2D& out);
    int _ckIsSnapRoundEqu(double a, double b);
    int _ckIsSnapRoundEqu(tagDVT2D a, tagDVT2D b);

    // The surface of the view that shows the largest area: among the views in order, the one
    // with the smallest x scale (the earlier on equal scales); its surface when that is
    // initialised, else null. Null without views.
    CKDC* ckFindRegKDC();
    // Tells every view, in order, that the drawing origin moved by (dx, dy).
    void ckOnChxZlBaseOrgVt(double dx, double dy);

private:
    std::unique_ptr<CZlBase> m_pBase;
    std::vector<CZilViewBase*> m_views;
    BOOL m_bModified = 0;
};
