#pragma once
// The text command (1231 write text, 1232 from a file, 1233 again from the newest entry of the
// text history, 1288 markup text): the text is typed into the view's edit box, taken from the
// text dialog, read from a text file or numbered, and placed at a point, on an element or in a
// box between two corners (spread, left, right or centred), one undo step per text.

#include "cmd/ops/core/operate.h"
#include "cmd/ops/draw/mark_number.h"
#include "db/text/atext.h"
#include "db/text/font.h"

#include <QString>

// The longest text the command writes, in UTF-16 units.
constexpr int kInTextMax = 65526;

class CKOpInText : public CKOperate {
public:
    // An element a text can stand on: its host line and the text's point on it.
    struct TextHost {
        tagDVT2D line[2]{};
        tagDVT2D p0{};
        int index = -1;
    };
    // Placement methods of bitmap list 61.
    enum { PLACE_POINT = 0, PLACE_ON_ENT = 1, PLACE_SPREAD = 2, PLACE_LEFT = 3, PLACE_RIGHT = 4, PLACE_CENTRE = 5 };
    // Text modes of bitmap list 63.
    enum { MODE_NUMBER = 0, MODE_NORMAL = 1 };

    explicit CKOpInText(int markup);
    // Closes the edit box without taking its text.
    ~CKOpInText() override;
    const char* ckClassName() const override { return "CKOpInText"; }

    BOOL ckSetView(CZilView* view) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    // "文字"
    UINT ckGetCmdNameID() override { return 10012; }
    UINT ckGetModeNameID() override { return 10240; }
    UINT ckGetPopupMenuID() override { return 466; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    // The host element under the cursor highlighted before the pick (method 1).
    void ckClearNaviState() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsRubberDone(int arg) override;
    void ckOnDefChange(int arg) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // Points the method takes before the text is entered (its edit box opens then).
    int ckGetPlacePointCount() const { return m_nMethod >= PLACE_SPREAD ? 2 : 1; }
    // The template from the entered text (normal mode: tabs, wrapping, the limit) or the next
    // number (not advancing), placed by the method; follow: the reference code stays.
    void ckUpdateTemplate(int follow);
    // Opens the view's edit box over the template's text box with the text.
    void ckOpenTextEdit(const QString& text);
    // Reads and closes the edit box; with apply its text becomes the entered text.
    void ckCloseTextEdit(int apply, CZilView* view);
    // Adds a copy of the template scaled by factor as one undo step; 1 when added.
    int ckAddTextEnt(double factor);
    // Reads the text file at path as the entered text (messages 3044 and 3045); 1 when read.
    int ckLoadTextFile(const QString& path);
    void ckSetPlaceMode(int method);
    void ckSetTextMode(int mode);
    // File input (button 51), text dialog (52) and style load (57).
    void OnBarFileInput();
    void OnBarTextDialog();
    void OnBarStyleLoad();

    CZlAText m_text;
    QString m_strPending;
    QString m_strEntered;
    int m_nMethod = PLACE_POINT;
    _CZlFont m_font;
    int m_bFromFile = 0;
    int m_bMarkup = 0;
    int m_nTextMode = MODE_NORMAL;
    CKMarkNumbering m_number;
    CKMarkNumFormat m_numFormat;
    int m_nCreated = 0;
    int m_nBarPage = 0;
    // Method 1: the host line through the picked point.
    tagDVT2D m_vtHost[2]{};
    // Methods 2-5: the two corners of the box.
    tagDVT2D m_vtCorner[2]{};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The first element under pt that can carry the text (line, circle, arc, a pointer
    // segment, a dimension's extension line or auxiliary arc); 0 when there is none.
    int ckFindTextHost(const tagDVT2D& pt, TextHost* host);
    // The host element under pt: point 0 and the host line set; 0 when there is none.
    int ckPickTextHost(const tagDVT2D& pt);
    // The template measured in the drawing (font made local for it).
    void ckCalcTemplate();
    // The text box width along the text direction.
    double ckTemplateWidth() const;
    void ckRedrawOverlay();
    void OnBarPlaceMode();
    void OnBarRefPoint();
    void OnBarTextMode();
    void OnBarFont(UINT id);
};
