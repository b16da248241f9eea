#pragma once
// The pattern the style dialogs share: a list of controls each with its way of exchange, the
// undefined and not-applicable states read from the caller's check maps, the font group with
// its font rule, the right-button style menu (load style, load whole style, reset) and an OK
// that validates every entry before it writes anything into the caller's records.
//
// Callers construct a dialog, point its public members at their records and maps, run DoModal
// and read the records back on IDOK; a dialog ended any other way leaves every record and map
// as it was.

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

#include <initializer_list>
#include <map>
#include <optional>
#include <span>

class CZlBase;
class CZlDef;
class _CZlFont;
class _CZlFontMap;
class QMouseEvent;

// Degrees of an angle in radians, rounded to the angle decimals of the display.
double _kStyAngDeg(double rad);

class CqnEdit;
class CqnComboBox;
class CkOnoffComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

// Building blocks of the style dialogs' templates.
namespace stydlg {
// A label (with its id when labelId is given) and the control in one grid row.
QLabel* addRow(QGridLayout* grid, int row, int col, const char16_t* label, QWidget* control, int labelId = 0);
CqnEdit* makeEdit(QWidget* parent, int id);
// A drop-down list of the items.
CqnComboBox* makeCombo(QWidget* parent, int id, std::initializer_list<const char16_t*> items);
CkOnoffComboBox* makeOnoff(QWidget* parent, int id);
// The terminator kinds "なし" ... "塗りつぶし".
std::initializer_list<const char16_t*> kTermItems();
// OK, Cancel and Help in one row.
QHBoxLayout* styButtons(QWidget* dialog);
} // namespace stydlg

class CPdlgStyBase : public CqnDialogAw {
public:
    // The style menu and its commands.
    static constexpr UINT IDR_STYLE_MENU = 26165;
    static constexpr UINT ID_STYLE_LOAD_ALL = 25000, ID_STYLE_LOAD = 25001, ID_STYLE_RESET = 25002;
    // The font group's controls (the text direction 7201 only where a dialog has it).
    static constexpr int IDC_FONT = 26653, IDC_HEIGHT = 26788, IDC_WIDTH = 26787, IDC_CHARPITCH = 26785,
                         IDC_LINEPITCH = 26790, IDC_SLANT = 7200, IDC_CLIP = 7040, IDC_ITALIC = 7041,
                         IDC_BOLD = 7042;
    // The text direction and clip ratio of the text and pointer dialogs.
    static constexpr int IDC_FONTDIR = 7201, IDC_CLIPRATIO = 26789;

    CPdlgStyBase(UINT templateId, QWidget* parent);
    ~CPdlgStyBase() override;

    // The right-button style menu is offered.
    int m_bStyleMenu = 0;
    // The drawing: its environment, font table and style files.
    CZlBase* m_pZlBase = nullptr;

    // The modal run; a changed Enter-key message is given back when it ends.
    int DoModal() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Refused while a kit edit holds an invalid value or an entry does not validate; otherwise
    // the groups are written (ckStoreResult) and the dialog ends with IDOK.
    void OnOK() override;
    // The style menu's commands and the font combo's selection change.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // KWM_EDIT_SETORGV (OnMsgEditSetOrgV).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The style menu at the screen point (the dialog's right-button release).
    void OnRButtonUp(const QPoint& screenPos);
    virtual void OnStyleLoad() = 0;
    void OnStyleLoadAll();
    virtual void OnStyleReset() = 0;
    virtual void OnSelchangeCbCharFont();
    // A rejected entry asks for its org value: 1 when the dialog put it back.
    virtual LRESULT OnMsgEditSetOrgV(UINT id);

    // A font-group row: control, font map byte (the field), and whether the field is written
    // only while the control is enabled.
    struct FontRow {
        int id;
        int field;
        bool needEnabled;
    };

protected:
    // How a control's value member is exchanged.
    enum class Xk { Len, Ang, Num, Byte, Index, Text, None };

    // Writes the dialog's groups into the caller's records and maps; called by OnOK only after
    // every entry validated.
    virtual void ckStoreResult() = 0;
    // Whether the caller gave the records the dialog edits; without them nothing is loaded,
    // checked or written.
    virtual bool ckHasRecords() const { return true; }

    // ---- controls
    void addCtl(int id, Xk kind);
    void setCtlKind(int id, Xk kind);
    double& num(int id) { return m_num[id]; }
    int& sel(int id) { return m_sel[id]; }
    QString& txt(int id) { return m_txt[id]; }
    Xk ctlKind(int id) const;
    // Writes the control's number into a length field when it differs from the field as the
    // control shows it (rounded lengths, or plain numbers of 15 digits); 1 when written.
    int writeLength(int id, double value, double& field) const;
    void setUndef(int id, bool undefined);
    bool isUndef(int id) const;
    bool isCtlEnabled(int id) const;
    // Enables the control and remembers whether its map byte lets it apply at all.
    void setApplicable(int id, bool applicable);
    bool isApplicable(int id) const;
    // Value kind and range of a kit edit.
    void setEditRange(int id, int kind, double min, double max);
    // The ranges of the font group's edits: height, width, spacings, slant and, when asked, the
    // text direction 7201 and the clip ratio 26789.
    void setFontEditRanges(bool directionAndClipRatio);
    // Loads the members into the controls, then again as org values.
    void showLoaded();

    // ---- the font group
    void loadFontGroup(const _CZlFont& font, const _CZlFontMap& map, std::span<const FontRow> rows);
    void storeFontGroup(_CZlFont& font, _CZlFontMap& map, std::span<const FontRow> rows);
    // The font rule for the font combo's entry: stroke font (0) italic and bold off, spacing and
    // slant on, width on when the environment draws system fonts at their own width; the
    // reverse for other fonts. extraIds follow spacing and slant.
    void applyFontRule(std::span<const int> extraIds = {});
    // Takes every control out of the undefined state.
    void clearAllUndef();

    // ---- style files
    // Asks for a style file of the family (allItems: the all-items filter added); the family
    // read, -1 when nothing was read.
    int readStyleFile(int family, CZlDef& def, int allItems);

    void mouseReleaseEvent(QMouseEvent* e) override;

    // Set by command 25000 for the next load.
    int m_bLoadAll = 0;
    // Switches the Enter-key message off for one modal run (the dimension dialogs).
    void switchEnterKeyOff() { m_entKey.emplace(0); }

private:
    struct Ctl {
        int id;
        Xk kind;
    };
    std::vector<Ctl> m_ctls;
    std::map<int, double> m_num;
    std::map<int, int> m_sel;
    std::map<int, QString> m_txt;
    std::map<int, bool> m_applicable;
    std::optional<CqnEntKeyMsgScope> m_entKey;
};
