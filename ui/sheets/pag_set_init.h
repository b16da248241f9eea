/*
 * Declares pages that edit default attributes, either as plain pages or as children inside a host
 * page. A page moves data in two steps, ckShowWorkValues from the record to its members and
 * DoDataExchange between members and controls, and further overrides deal with picking items from
 * an existing entity. CKPagSetHost forwards page operations to its children and shows one of them
 * at a time. ckFamily gives the number of the group of values a page belongs to, which children
 * share with their host. Control ids are reused from page to page, so an id means something only
 * together with its page.
 */
#pragma once
// The pages of the initial-value sheet over CDlgSetInitValue::sm_cZlWrk: common attributes,
// hole marks, points, OLE objects, texts, dimensions (with the dimension-line, value-text and
// terminal-mark children), dimension texts (tolerance and registered-text children), pointers
// (leader, marker and annotation children) and hatching.

#include "ui/sheets/pag_set_base.h"

#include <QString>

#include <vector>

class QGroupBox;

// ---------------------------------------------------------------- simple pages

class CPagSetInitV_Comm : public CKPagSetBase {
public:
    // Some numbers return elsewhere with another meaning: 26667 is the mode combo here and the
    // shape combo on the point page.
    enum : int { IDC_COLOR = 26664, IDC_PEN = 26666, IDC_LTYPE = 26665, IDC_CCOLOR = 26650, IDC_CLEN = 26780,
                 IDC_VMODE = 26734, IDC_RCMODE = 26667, IDC_LAYER = 7060, IDC_CLEN_LABEL = 7419,
                 IDC_RCMODE_LABEL = 26995, IDC_LAYER_LABEL = 7420 };
    CPagSetInitV_Comm();
    int ckFamily() const override { return 0; }
    void ckShowWorkValues() override;
    // Overridden because some entity types have no colour, pen or line type of their own, and
    // those items must not be picked along with the rest.
    void ckPickAll() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Activating and leaving this page changes the captions of the sheet's load and save buttons,
    // so both overrides are needed as a pair.
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // The layer list entry of layer n (1-255) named name.
    static QString ckLayerText(int n, const QString& name);

protected:
    void BuildTemplate() override;

private:
    void nameButtons(bool allItems);
    // Pen, line type and colour are combo indexes counted from 0, not the stored codes; m_bVirtual
    // and m_nRCMode are two views of the same mode, one for each way the page is used.
    int m_nColorC = 1, m_nPen = 0, m_nLType = 0, m_bVirtual = 0, m_nRCMode = 0, m_nLayer = 0;
};

class CPagSetInitV_Hole : public CKPagSetBase {
public:
    CPagSetInitV_Hole();
    int ckFamily() const override { return 1; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    // A combo index; the stored pen is one higher.
    int m_nPen = 0;
    double m_dOver = 0.0;
};

class CPagSetInitV_Dot : public CKPagSetBase {
public:
    CPagSetInitV_Dot();
    int ckFamily() const override { return 9; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    // A combo index from 0 to 2 for the stored shapes 1 to 3.
    int m_nShape = 0;
};

class CPagSetInitV_OLE : public CKPagSetBase {
public:
    CPagSetInitV_OLE();
    int ckFamily() const override { return 10; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    // Both hold the same state: the first for the check box, the second for the combo that
    // replaces it in same-as mode.
    int m_bTop = 0, m_nTop = 0;
};

class CPagSetInitV_Char : public CKPagSetBase {
public:
    // Bold, italic and clip have two ids each: the plain name is the check box for editing
    // defaults, the one ending in 0 the on/off combo of same-as mode.
    enum : int { IDC_BASE = 26655, IDC_HEIGHT = 26788, IDC_WIDTH = 26787, IDC_SPACE = 26785, IDC_PITCH = 26790,
                 IDC_SLANT = 26786, IDC_ANGLE = 26784, IDC_TAB = 26781, IDC_COUNT = 26782, IDC_FONT = 26653,
                 IDC_BOLD = 26732, IDC_ITALIC = 26731, IDC_CLIP = 26733, IDC_BOLD0 = 26657, IDC_ITALIC0 = 26656,
                 IDC_CLIP0 = 26658, IDC_CLIPF = 26789, IDC_ALIGN = 26659, IDC_REVERSE = 26660 };
    CPagSetInitV_Char();
    int ckFamily() const override { return 4; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void fontRule();
    // The check box flags and the combo indexes run opposite ways, 1 for on against index 0 for
    // on, so the starting values 0 and 1 both mean off.
    int m_nBase = 0, m_nFont = 0, m_bBold = 0, m_bItalic = 0, m_bClip = 0, m_nBold = 1, m_nItalic = 1, m_nClip = 1;
    int m_nAlign = 0, m_nReverse = 0;
    // In degrees; the record is converted when it is loaded and again when it is saved.
    double m_dSlant = 90, m_dAngle = 0;
};

class CPagSetInitV_Hatch : public CKPagSetBase {
public:
    // IDC_VALUE1 and IDC_LABEL1 each start a run of five consecutive ids, one per value row. No
    // other control on this page may use a number inside those runs.
    enum : int { IDC_KIND = 26680, IDC_VARIANT = 26681, IDC_VALUE1 = 26817, IDC_LABEL1 = 26982,
                 IDC_PATTERN = 26682, IDC_VARIANT_LABEL = 7419 };
    CPagSetInitV_Hatch();
    int ckFamily() const override { return 8; }
    void ckShowWorkValues() override;
    // Overridden because the pick items depend on the kind and variant and must be rebuilt before
    // their marks are cleared.
    void ckClearPicks() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // Can be -1 in same-as mode, when the picked fill has no editable values.
    int ckKind() const { return m_nKind; }

protected:
    void BuildTemplate() override;

private:
    // The record values of kind and variant (angles first where the kind has them).
    static int valueCount(int kind);
    // The pointer leads into d itself: it is valid only as long as d and is null, with count 0,
    // for an unknown kind.
    static double* values(CZlDef& d, int kind, int variant, int& count);
    static bool isAngle(int kind, int index);
    // Adapts captions, visibility and ranges of the value rows to m_nKind; it has to run before
    // new numbers are shown.
    void relabel();
    void setupPicks();
    int m_nKind = 0, m_nVariant = 0, m_nPattern = 0;
    // Values as shown, with angles in degrees. Five is the largest count any kind uses; unused
    // places are set to 0 on loading.
    double m_dValue[5] = {};
};

// ---------------------------------------------------------------- sub-page hosts

// A page whose radio buttons choose the child shown in its group box. The children are pages
// used as child windows; a child's values live in the working copy, so they survive a switch.
class CKPagSetHost : public CKPagSetBase {
public:
    CKPagSetHost(UINT templateId, const QString& caption);
    ~CKPagSetHost() override;
    void ckShowWorkValues() override;
    void ckClearPicks() override;
    int ckApplyPicks() override;
    void ckPickAll() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void ckLoadFamily() override;
    void ckSaveFamily() override;
    // Shows child index (the radio button's).
    void ckSelectChild(int index);
    int ckSelected() const { return m_nSel; }
    // The index is the position in radio order, the same one ckSelectChild takes.
    CKPagSetBase* ckChild(int index) const;

protected:
    void BuildTemplate() override;
    // The children in radio order with their radio captions and ids; the group box id.
    void addChild(CKPagSetBase* child, int radioId, const QString& caption);
    // Empty by default, so a host without controls beyond the radios and the group box need not
    // override it.
    virtual void buildExtra(QGridLayout* /*grid*/) {}
    // A derived host can set another id when this one is already taken on its page.
    int m_nGroupId = 26668;
    // The order the page operations go to the children.
    std::vector<int> m_callOrder;

private:
    // Keeps a child page together with its radio button, so that position, button and page cannot
    // drift apart.
    struct Child {
        CKPagSetBase* page;
        int radioId;
        QString caption;
    };
    std::vector<Child> m_children;
    QGroupBox* m_pGroup = nullptr;
    // Starts at 0, the first child in radio order.
    int m_nSel = 0;
};

class CPagSetInitV_DimLine;
class CPagSetInitV_DimChar;
class CPagSetInitV_DimTermSign;

class CPagSetInitV_Dimension : public CKPagSetHost {
public:
    CPagSetInitV_Dimension();
    int ckFamily() const override { return 5; }
    BOOL OnInitDialog() override;
};

class CPagSetInitV_DimensionTxt : public CKPagSetHost {
public:
    CPagSetInitV_DimensionTxt();
    int ckFamily() const override { return 6; }
    // This host takes no part in picking: clearing and picking do nothing and applying reports 0,
    // so the calls never reach its children.
    void ckClearPicks() override {}
    int ckApplyPicks() override { return 0; }
    void ckPickAll() override {}
};

class CPagSetInitV_PointerBase : public CKPagSetHost {
public:
    CPagSetInitV_PointerBase();
    int ckFamily() const override { return 7; }
    BOOL OnInitDialog() override;
};

// The children: each reloads from the working copy in ckShowWorkValues and answers the style
// menu with the host's family.

class CPagSetInitV_DimLine : public CKPagSetBase {
public:
    // The ids differ from those of the value-text child, which also has a colour and a pen
    // control.
    enum : int { IDC_COLOR = 26669, IDC_PEN = 26670, IDC_INTERVAL = 26797, IDC_OBLIQUE = 26795, IDC_DIST = 26798,
                 IDC_SHAFT = 26791, IDC_OVER = 26793, IDC_SCALE = 26792, IDC_SHIFT = 26794, IDC_ARC = 26671,
                 IDC_AUX = 7123, IDC_COORD = 26672 };
    CPagSetInitV_DimLine();
    int ckFamily() const override { return 5; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Receives window messages ahead of the default handling; messages it does not deal with must
    // still go on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void BuildTemplate() override;

private:
    int m_nPen = 0, m_nArc = 0, m_bAux = 0, m_nCoord = 0;
    double m_dInterval = 0, m_dOblique = 0, m_dDist = 0, m_dShaft = 0, m_dOver = 0, m_dShift = 0;
    // Kept as text, unlike the numeric fields above.
    QString m_strScale;
};

class CPagSetInitV_DimChar : public CKPagSetBase {
public:
    // Several ids, such as 26653 for the font, equal those of the text page, so code that handles
    // both must know which page it talks to.
    enum : int { IDC_COLOR = 26651, IDC_PEN = 26654, IDC_FONT = 26653, IDC_HEIGHT = 26788, IDC_WIDTH = 26787,
                 IDC_SPACE = 26785, IDC_PITCH = 26790, IDC_SLANT = 26786, IDC_ITALIC = 26731, IDC_BOLD = 26732,
                 IDC_CLIP = 26733, IDC_DECIMALS = 26783, IDC_DIGITS = 26796, IDC_COMMA = 26652, IDC_ZERO = 26730,
                 IDC_COORDFMT = 26655 };
    CPagSetInitV_DimChar();
    int ckFamily() const override { return 5; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Needed to react to control notifications on this page; anything not handled has to reach the
    // base class.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void fontRule();
    int m_nPen = 0, m_nFont = 0, m_bItalic = 0, m_bBold = 0, m_bClip = 0, m_nComma = 0, m_bZero = 1, m_nCoordFmt = 0;
    double m_dSlant = 90;
};

class CPagSetInitV_DimTermSign : public CKPagSetBase {
public:
    enum : int { IDC_DIR = 26698, IDC_TERM = 26699, IDC_TERMLEN = 26850, IDC_LTERM = 26684, IDC_LTERMLEN = 26824,
                 IDC_AUTONARROW = 27285, IDC_NARROW = 7064, IDC_GAP = 27284, IDC_CMARK = 26685, IDC_CMARKH = 27309 };
    CPagSetInitV_DimTermSign();
    int ckFamily() const override { return 5; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    int m_nDir = 0, m_nTerm = 0, m_nLTerm = 0, m_bAutoNarrow = 0, m_nNarrow = 0, m_nCMark = 0;
    double m_dGap = 0;
};

class CPagSetInitV_DimErr : public CKPagSetBase {
public:
    enum : int { IDC_VALUE = 26816, IDC_UPPER = 26815, IDC_LOWER = 26714 };
    CPagSetInitV_DimErr();
    int ckFamily() const override { return 6; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Static and free of page state: it works on the passed text alone and returns the result,
    // leaving its argument as it was.
    BOOL OnInitDialog() override;
    // The normal form of a deviation text ("+.05" → "+0.05", "+007" → "+7").
    static QString ckNormalise(const QString& text);

protected:
    void BuildTemplate() override;

private:
    // Deviations are held as text, so a sign and the written digits survive, which a number would
    // lose.
    QString m_strUpper, m_strLower;
};

class CPagSetInitV_DimRcdChar : public CKPagSetBase {
public:
    enum : int { IDC_LIST = 27286 };
    CPagSetInitV_DimRcdChar();
    int ckFamily() const override { return 6; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;
};

class CPagSetInitV_PntrLine : public CKPagSetBase {
public:
    enum : int { IDC_COLOR = 26690, IDC_PEN = 26695, IDC_ONFIG = 26694, IDC_INSIDE = 26696, IDC_TERMLEN = 26841 };
    CPagSetInitV_PntrLine();
    int ckFamily() const override { return 7; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

    // Same-as mode: whether the picked pointer's tip lies inside a figure (no other entity under
    // it), so that its terminal mark stands for the inside default.
    static bool ckIsTipInside();
    // Returns the stored flag, whereas ckIsTipInside works the answer out.
    bool ckTipInside() const { return m_bInside; }

private:
    void setPicks();
    int m_nPen = 0, m_nOnFig = 0, m_nInside = 0;
    bool m_bInside = false;
};

class CPagSetInitV_PntrMark : public CKPagSetBase {
public:
    // 26696 is also IDC_INSIDE on CPagSetInitV_PntrLine, a sibling child of the same host, so
    // lookups and commands must stay with the right child.
    enum : int { IDC_KIND = 26696, IDC_HEIGHT = 26840, IDC_WIDTH = 26842, IDC_CLEAR = 26843, IDC_CLEAR_LABEL = 27248 };
    CPagSetInitV_PntrMark();
    int ckFamily() const override { return 7; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    // Qt calls this only for objects the page was installed on as a filter; true stops the event,
    // false lets the object have it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableWidth();
    void raiseWidth();
    int m_nKind = 0;
};

class CPagSetInitV_PntrChar : public CKPagSetBase {
public:
    enum : int { IDC_FONT = 26692, IDC_ITALIC = 26761, IDC_BOLD = 26762, IDC_CLIP = 26763, IDC_CLIPF = 27313,
                 IDC_CLIPF_LABEL = 27314, IDC_COLOR = 26691, IDC_PEN = 26693, IDC_HEIGHT = 26835, IDC_WIDTH = 26836,
                 IDC_SPACE = 26837, IDC_PITCH = 26839, IDC_SLANT = 26838, IDC_SHAPECLIP = 26659,
                 IDC_SHAPECLIP_LABEL = 27321 };
    CPagSetInitV_PntrChar();
    int ckFamily() const override { return 7; }
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    // Each page with a font combo has its own version, because the dependent controls have
    // different ids on each.
    void fontRule();
    int m_nPen = 0, m_nFont = 0, m_bItalic = 0, m_bBold = 0, m_bClip = 0, m_nShapeClip = 0;
    // Starts at 90, as do the slant members of the other text pages in this header.
    double m_dSlant = 90;
};
