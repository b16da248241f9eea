#pragma once
// The modify pages of curves: arc (kind 10006, template 12005), circle (10005, 6010), ellipse
// (10007, 6011) and hole (10008, 6012). Each shows the values of the selected entities that its
// command caches (CKSelCurveEdit), undefined where they differ and disabled where they cannot be
// changed, and writes the values the user changed back as one undoable edit.
//
// A shown value is written back only when it differs from the stored one at the display
// precision (lengths in input units at CKUi::sm_nDecL decimals, angles in degrees at
// min(CKUi::sm_nDecA, 9)), so an untouched value keeps its full precision.

#include "cmd/pages/prop_page.h"
#include "db/core/num_util.h"

#include <span>

class CKSelCurveEdit;
class CqnEditP;


// The common part of the curve pages.
class CKPropPgTvCurve : public CKPropPage {
public:
    CKPropPgTvCurve(UINT templateId, UINT helpTopic);
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }

protected:
    // The label and edit of one value in the template, one row each.
    CqnEditP* addValueRow(const QString& label, int id, int row);
    // The 202 x 76 page with caption "修正".
    void buildFrame();
    // The command's caches, null when it keeps none.
    CKSelCurveEdit* curveEdit() const;
    // The Apply button follows the changed flag.
    void updateApplyState() { EnableApplyButton(ckIsEnableApplyButton()); }
    // The page's help topic (of its template's command).
    void setHelpTopic();
    // The number of selected entities of the command's drawing.
    int selectionCount() const;
    // A selection of another count replaces the user's values (the changed flag cleared).
    bool selectionReplaced();
    // One value of a page: its edit, the value shown (in input units or degrees), the cached
    // value (drawing units or radians) and its flag byte.
    enum RowKind { kRowLength, kRowAngle };
    struct ValueRow {
        CqnEditP* edit;
        double shown;
        double* cached;
        BYTE* flag;
        RowKind kind;
    };
    // Writes back every row whose edit is not undefined (at the display precision) and sets
    // its flag bit 0; clears the bit of the others. Whether a row was written.
    bool writeRows(std::span<const ValueRow> rows, double factor);
    UINT m_nHelpTopic;
    int m_nSelCount = 0;
};

// The arc and circle pages: one radius (6875).
class CKPropPgTvCirc : public CKPropPgTvCurve {
public:
    CKPropPgTvCirc();
    BOOL OnInitDialog() override;
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;

    double m_dRadius = 0.0;

protected:
    CKPropPgTvCirc(UINT templateId);
    void BuildTemplate() override;
    // The cached radius and its flag byte (null when none).
    virtual double* radiusCache(int force, BYTE** flag);
    CqnEditP* m_edRadius = nullptr;
};

class CKPropPgTvArc : public CKPropPgTvCirc {
public:
    CKPropPgTvArc();

protected:
    double* radiusCache(int force, BYTE** flag) override;
};

// The ellipse page: radius 1 (6876), radius 2 (6877), rotation angle (6862).
class CKPropPgTvOval : public CKPropPgTvCurve {
public:
    CKPropPgTvOval();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;

    double m_dRadius1 = 0.0;
    double m_dRadius2 = 0.0;
    double m_dAngle = 0.0;

protected:
    void BuildTemplate() override;
    CqnEditP* m_edR1 = nullptr;
    CqnEditP* m_edR2 = nullptr;
    CqnEditP* m_edAngle = nullptr;
};

// The hole page: diameter (6878), rotation angle (6862), overhang length (6866).
class CKPropPgTvHole : public CKPropPgTvCurve {
public:
    CKPropPgTvHole();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;

    double m_dDiameter = 0.0;
    double m_dAngle = 0.0;
    double m_dOverhang = 0.0;

protected:
    void BuildTemplate() override;
    CqnEditP* m_edDiameter = nullptr;
    CqnEditP* m_edAngle = nullptr;
    CqnEditP* m_edOverhang = nullptr;
};
