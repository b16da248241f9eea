#pragma once
// The dimension value dialogs: CDlgDimValue (template 26067 "寸法値編集", the value text of one
// dimension with the lead-code buttons, history, registered texts, the tolerance part, break
// value, scale text, the value-as-text switch and a preview) and CDlgDimzValue (template 27432
// "座標値編集", the X and Y texts of a coordinate dimension).
//
// Callers construct a dialog on the stack, set its public members (the dimension copy is the
// dialog's from then on), run DoModal and read the members, the map bytes and the attribute
// record back on IDOK; on IDCANCEL nothing was written.
//
// The input method: an insertion leaves the edit's input-method switch as it was. On Linux
// there is no open/closed state of the method to save and restore (the edits enable input
// methods at focus, Qt::WA_InputMethodEnabled), so the save and restore around an insertion
// do nothing.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QPushButton>
#include <QString>

#include <memory>

class CDC;
class CZlBase;
class CZlDim;
class CZlDimExAttr;
class CZlEnv;
class _CZlDimExMap;
class CTextStackListBox;
class CqnEdit;
class CqnEditJ;
class QImage;

// The tolerance part of a dimension value: numeral, upper and lower deviation with their
// marks. The texts are the deviation edits' texts (sign included).
struct DimTolerance {
    double numeral = 0.0;
    QString upper, lower;
    bool markNumeral = false, markUpper = false, markLower = false;
};
// The text the tolerance part appends to a value text (empty: nothing; both deviations below
// 1e-6 append nothing); fullWidth writes the numeral in full-width characters.
QString _kComposeDimTolerance(const DimTolerance& t, bool fullWidth);
// A deviation text normalised: the sign kept, the integer part rewritten as its integer value
// ("+007" gives "+7", ".5" gives "0.5"), the rest from "." on unchanged.
QString _kNormalizeDeviationText(const QString& text);
// The typed value text after OK when it shows the automatic value without the automatic-value
// code: the number between start and end (inclusive) replaced by the automatic text; when the
// automatic text is at least minLen units long and ends in a control lead code (U+E082 to
// U+E090 but U+E08D), the typed copies of that code directly after the number go with it.
QString _kRegenAutoValueText(const QString& typed, int start, int end, const QString& autoText, int minLen);

// The scale text in code page 932 written into the attribute record's field (255 bytes):
// ended at a character boundary, so at most 254 bytes and the terminator.
void _kPutDimScaleText(const QString& text, char* field);

// What the preview forces on the drawing's environment while it draws: paper scale 1, pen
// colours off, text mode 1, dimension-text gap 0 and the layer colour switch 0; on a screen
// whose background is not white, the standard pens and colours of the white screen (the
// preview is drawn black on white). Everything goes back when the guard ends, however the
// drawing ends: the screen colours as they were, the pens made afresh for the dark screen.
class CDimPreviewEnvGuard {
public:
    explicit CDimPreviewEnvGuard(CZlEnv* env);
    ~CDimPreviewEnvGuard();
    CDimPreviewEnvGuard(const CDimPreviewEnvGuard&) = delete;
    CDimPreviewEnvGuard& operator=(const CDimPreviewEnvGuard&) = delete;

private:
    CZlEnv* m_pEnv;
    double m_dPScale = 1.0;
    char m_szPScale[12] = {};
    int m_bPenOn = 0;
    int m_nTextMode = 0;
    double m_dDimTxtOff = 0.0;
    BYTE m_byConfCSw = 0;
    // The screen colours the pens were made from, when they were switched to the white screen.
    bool m_bPens = false;
    COLORREF m_rgbs[6] = {};
};

class CDlgDimValue;

// The preview button (27163): a sunken well in which the dimension's value text is drawn as
// it will look, kept as an image until a click or a new initialisation drops it.
class CBtnDimValView : public QPushButton {
public:
    explicit CBtnDimValView(CDlgDimValue* dialog);
    // Draws the dialog's current text into the area of the device (the drawing's environment
    // forced while it draws); FALSE when there is nothing to draw.
    BOOL DrawDimText(CDC* dc, const QRect& area);
    // The cached image (null before the first paint or after a drop).
    const QImage* CachedImage() const { return m_image.get(); }
    // How many times the picture was drawn afresh.
    int DrawCount() const { return m_nDrawn; }
    void DropCache();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CDlgDimValue* m_pDialog;
    std::unique_ptr<QImage> m_image;
    int m_nDrawn = 0;
};

class CDlgDimValue : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26067;
    static constexpr UINT IDC_VALUE = 26863, IDC_AUTO_BUTTON = 26710, IDC_AUTO_TEXT = 26718,
                          IDC_BREAK = 26719, IDC_SCALE = 26792, IDC_AS_TEXT = 27315, IDC_TOLERANCE = 26717,
                          IDC_TOL_NUMERAL = 26712, IDC_TOL_UPPER = 26714, IDC_TOL_LOWER = 26716,
                          IDC_PREVIEW = 27163, IDC_REG_BUTTON = 26933, IDC_REG_COMBO = 26934,
                          IDC_LIST_STACK = 26946, IDC_STACK_CLEAR = 3, IDC_R = 26928, IDC_C = 26929,
                          IDC_SQUARE = 26930, IDC_PAREN_OPEN = 26931, IDC_PAREN_CLOSE = 26932;
    // Map bytes: break value, scale text, value as text.
    static constexpr int kMapBreak = 9, kMapScale = 11, kMapAsText = 27;

    explicit CDlgDimValue(QWidget* parent = nullptr);
    ~CDlgDimValue() override;

    QString m_strValue;
    QString m_strAutoValue;
    CZlDimExAttr* m_pDimExAttr = nullptr;
    _CZlDimExMap* m_pDimExMap = nullptr;
    CZlBase* m_pZlBase = nullptr;
    double m_dUnit = 1.0;
    int m_bStyleMenu = 0;
    int m_nValueAsString = 0;
    int m_bEnableValueAsString = 1;
    // The dialog's own duplicate of the dimension; deleted with the dialog.
    CZlDim* m_pDimCopy = nullptr;
    // In: bit 7 the value edit starts undefined; out: bit 0 the value edit was defined at OK.
    int m_nValueFlags = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoEditEntkey(UINT id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What the preview draws: the value edit's text, the switch and the break and scale texts.
    QString CurrentValueText() const;
    int CurrentAsText() const { return m_nValueAsString; }
    double CurrentBreak() const { return m_dBreak; }
    const QString& CurrentScaleText() const { return m_strScale; }
    CBtnDimValView* PreviewButton() const { return m_btnView; }
    // The old-text conversion flag of the drawing's environment.
    BOOL IsFullWidthText() const;

protected:
    void BuildTemplate() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Replaces the value edit's selection by the text (no limit here; leaving the edit cuts);
    // the caret behind it, the edit modified and focused.
    void InsertMidString(const QString& text);
    void OnToleranceMark(UINT id);
    void OnInsertTolerance();
    // TRUE when the text was cut.
    BOOL OnKillfocusValue();
    void OnDblclkListStack();
    void OnStackClr();
    void OnRegTextButton();
    void OnStyleLoad();
    void OnStyleReset();
    void FillRegCombo(const class CZlDef* def);

private:
    CqnEditJ* m_edValue = nullptr;
    CqnEdit* m_edTol[3] = {nullptr, nullptr, nullptr};
    CqnEdit* m_edBreak = nullptr;
    CqnEdit* m_edScale = nullptr;
    CTextStackListBox* m_listStack = nullptr;
    CBtnDimValView* m_btnView = nullptr;
    QString m_strWork;
    QString m_strAutoWork;
    QString m_strScale;
    QString m_strUpper = QStringLiteral("0.1"), m_strLower = QStringLiteral("-0.1");
    double m_dTol[3] = {0.0, 0.1, -0.1};
    int m_bMark[3] = {0, 0, 0};
    double m_dBreak = 0.0;
    int m_nRegIndex = 0;
    // Copies for "元に戻す".
    double m_dTolOrg[3] = {0.0, 0.1, -0.1};
    QString m_strUpperOrg, m_strLowerOrg;
};

class CDlgDimzValue : public CqnDialogAw {
public:
    static constexpr UINT IDD = 27432;
    static constexpr UINT IDC_AS_TEXT = 27315, IDC_VALUE_X = 26863, IDC_VALUE_Y = 26864, IDC_AUTO_X = 26710,
                          IDC_AUTO_Y = 26711, IDC_AUTO_TEXT_X = 26718, IDC_AUTO_TEXT_Y = 26719, IDC_X = 27310,
                          IDC_Y = 27311, IDC_COMMA = 26926, IDC_EQUAL = 27312;
    static constexpr int kMapAsText = 27;

    explicit CDlgDimzValue(QWidget* parent = nullptr);
    ~CDlgDimzValue() override;

    QString m_strValueX;
    QString m_strValueY;
    CZlDimExAttr* m_pDimExAttr = nullptr;
    _CZlDimExMap* m_pDimExMap = nullptr;
    CZlBase* m_pZlBase = nullptr;
    double m_dUnit = 1.0;
    int m_bStyleMenu = 0;
    int m_nValueAsString = 0;
    QString m_strAutoValueX;
    QString m_strAutoValueY;
    CZlDim* m_pDimCopy = nullptr;
    // The edit the symbol buttons write into: 0 X, 1 Y.
    int m_nInsertY = 0;
    int m_bEnableValueAsString = 1;
    BYTE m_byFlagsX = 0, m_byFlagsY = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    void InsertMidString(const QString& text);
    // TRUE when the edit's text was cut.
    BOOL OnKillfocusValue(CqnEditJ* edit, QString& value);
    BOOL IsFullWidthText() const;

private:
    CqnEditJ* m_edX = nullptr;
    CqnEditJ* m_edY = nullptr;
    QString m_strWorkX, m_strWorkY;
};
