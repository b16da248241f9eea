#pragma once
// The old-format save settings: how the properties a save in an older file format cannot
// hold are mapped (prohibited operations, default colours, hatching of paint entities, pen,
// colour, line-type and construction-line colour tables, conversion history). The settings
// are kept in "ZilOvfS.ini" of the style folder and can be saved to and loaded from ".ov5"
// files.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"
#include "ui/settings/profile_small.h"

#include <QPointer>
#include <QString>

#include <vector>

class CqnComboBox;

// The record with the values used when no settings file can be read.
tagOvfStatus kOvfStatusDefaults();

// The eight pen colours and the six construction-line colours of the lists (packed RGB).
extern const COLORREF kOvfPenColors[8];
extern const COLORREF kOvfClineColors[6];
// The line styles in the order the line-type lists offer them.
extern const int kOvfLineOrder[8];

// A dialog of lists whose selected indexes are its values: the opener sets m_aValue, and
// after IDOK reads the selection back.
class CDlgFileOvfLists : public CqnDialog {
public:
    // One list: its id, its label and the table it offers.
    struct ListSpec {
        UINT id;
        QString label;
        int group; // 0 or 1: the group box it stands in
    };
    enum Kind { kPenColors, kClineColors, kLineStyles };

    CDlgFileOvfLists(UINT templateId, QWidget* parent, Kind kind, std::vector<ListSpec> lists,
                     QStringList groups = {});
    std::vector<int> m_aValue;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void BuildTemplate() override;

private:
    Kind m_nKind;
    std::vector<ListSpec> m_lists;
    QStringList m_groups;
    std::vector<CqnComboBox*> m_combos;
};

class CDlgFileOvfPen : public CDlgFileOvfLists {
public:
    enum : UINT { IDD = 26123, IDC_PEN1 = 27028 };
    explicit CDlgFileOvfPen(QWidget* parent = nullptr);
};

class CDlgFileOvfCol : public CDlgFileOvfLists {
public:
    enum : UINT { IDD = 26124, IDC_COLOR1 = 27036, IDC_USERCOLOR1 = 27052 };
    explicit CDlgFileOvfCol(QWidget* parent = nullptr);
};

class CDlgFileOvfLine : public CDlgFileOvfLists {
public:
    enum : UINT { IDD = 26125, IDC_LINE1 = 27060, IDC_USERLINE1 = 27068 };
    explicit CDlgFileOvfLine(QWidget* parent = nullptr);
};

class CDlgFileOvfClCol : public CDlgFileOvfLists {
public:
    enum : UINT { IDD = 26127, IDC_COLOR1 = 27044 };
    explicit CDlgFileOvfClCol(QWidget* parent = nullptr);
};

class CDlgFileOvfStatus : public CqnDialog {
public:
    enum : UINT {
        IDD = 26122,
        IDC_PROTECT1 = 26747, // .. 26752
        IDC_DIMNCOLOR = 27018,
        IDC_TEXTCOLOR = 27019,
        IDC_HATCHTYPE1 = 26729,
        IDC_HATCHTYPE2 = 26730,
        IDC_CLINECOLOR = 27023,
        IDC_PEN = 27024,
        IDC_PAINT_HATCH = 26736,
        IDC_PAINT_NONE = 26737,
        IDC_FILL_SINGLE = 26738,
        IDC_FILL_CROSS = 26739,
        IDC_ANGLE1 = 26727,
        IDC_ANGLE2 = 26731,
        IDC_SPAN1 = 26728,
        IDC_COLORS = 27030,
        IDC_CLINECOLORS = 27031,
        IDC_LINES = 27032,
        IDC_HISTORY = 27080,
        IDC_LOAD = 27007,
        IDC_SAVE = 27082,
    };
    // The protect bit of each check, in check order.
    static constexpr BYTE kProtectBits[6] = {0x20, 0x10, 0x02, 0x04, 0x08, 0x01};

    explicit CDlgFileOvfStatus(QWidget* parent = nullptr);
    ~CDlgFileOvfStatus() override;

    // Non-zero: the initial-value and environment groups are disabled.
    int m_bReduced = 0;
    // The record shown (read at start; taken from the fields by OK, load and save).
    tagOvfStatus m_rec;
    // The help context the dialog uses (26121 reduced, 26122 otherwise).
    UINT helpContext() const { return m_bReduced ? 26121 : 26122; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void showRecord();
    bool takeRecord();
    void enableHatching();
    void onLoad();
    void onSave();
    // Writes the record to the file (empty: "ZilOvfS.ini"), reporting a failure; true when written.
    bool writeRecord(const QString& file);
    void runLists(CDlgFileOvfLists& dlg, std::vector<BYTE*> fields);

    double m_dAngle1 = 45, m_dAngle2 = -45, m_dSpan1 = 10;
    // The initial-value, environment and hatching-settings groups.
    QPointer<QWidget> m_pInitGroup, m_pEnvGroup, m_pHatchGroup;
};

// Shows the old-format save settings dialog over the window; a non-zero value opens it in
// the reduced mode. Exported under its plain name for programs that bind it by name.
extern "C" void Zilui_DlgOldVStatus(QWidget* parent, int value);
