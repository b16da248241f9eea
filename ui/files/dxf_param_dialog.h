#pragma once
// The DXF/DWG input and output conversion-parameter dialogs and their sub-dialogs. The caller
// sets the parameter file before DoModal and reads the one the user ended with after IDOK;
// changed parameters that were not saved become the one-shot parameter file "editprm.prx" of
// the private temporary folder.

#include "db/dxf/params/conv_prms.h"
#include "ui/kit/qn_dialog.h"

#include <QString>
#include <QStringList>

#include <vector>

class CqnComboBox;

// ---------------------------------------------------------------- checks of the pen pages

// The result of a colour-list check: 0 passed; else the message text shown.
struct DxfColorListCheck {
    int failed = 0;
    QString message;
    // 1 when the failure is a colour named by another pen (a question, not an error).
    int conflict = 0;
};
// Checks pen (1-based) of the eight colour lists: its characters, then every list's syntax
// and range in order, then (unless skipConflict) a colour the pen shares with another pen.
DxfColorListCheck kDxfCheckColorLists(const QString (&lists)[8], int pen, bool skipConflict);
// The width names of the duplicate-width message, index 0-23.
QString kDxfWidthMsgName(int index);
// The first pen (0-based) whose width another pen also uses; -1 when none.
int kDxfFirstSharedWidth(const int (&widths)[8]);
// Whether a line-type name passes the naming rule: input (output false) or output mode with
// the output data format; *kana set when the failure is a double-byte or half-width
// katakana character.
bool kDxfLineNameOk(const QString& name, bool output, int dataType, bool* kana = nullptr);

// ---------------------------------------------------------------- sub-dialogs

// A sub-dialog over fields of a parameter set: copies every value at start, restores them on
// Cancel, and sets m_bChanged on OK when a value differs from its copy.
class CDlgDxfFields : public CqnDialog {
public:
    struct Field {
        enum Kind { List, Text, Real, Int, Radio };
        Kind kind = List;
        UINT id = 0;
        QString label;
        QStringList entries; // List: the entries; Radio: the two captions
        int* pInt = nullptr;
        QString* pText = nullptr;
        double* pReal = nullptr;
        int maxLen = 0;        // Text: the limit (0: none)
        UINT id2 = 0;          // Radio: the second button
        double lo = 0, hi = 0; // Int and Real: the range (lo == hi: none)
        QString* pRealText = nullptr; // Real: the text is also kept here
        UINT labelId = 0;
        DWORD attrSet = 0, attrClear = 0; // edits: kit attribute bits set and cleared
    };

    CDlgDxfFields(UINT templateId, QWidget* parent);
    // The parameter set edited (set by the opener before DoModal).
    CZlDxfConvPrms* m_pPrms = nullptr;
    int m_bChanged = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    CqnComboBox* combo(UINT id) const;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The fields of the dialog (called once the parameter set is known).
    virtual std::vector<Field> fields() = 0;
    // Extra buttons below the fields: id and caption.
    virtual std::vector<std::pair<UINT, QString>> extraButtons() { return {}; }
    // Further values copied at start and restored on Cancel, not shown.
    virtual void extraCopies(std::vector<int*>& ints, std::vector<QString*>& texts) { (void)ints, (void)texts; }
    // Enabling after a change.
    virtual void refresh() {}
    // A check before the values are taken on OK; false keeps the dialog open.
    virtual bool checkOk() { return true; }
    // After the fields were taken on OK (changed flag already set by the comparison).
    virtual void afterOk() {}
    virtual void onButton(UINT id) { (void)id; }
    virtual void onListChange(UINT id) { (void)id; }

    void showFields();
    bool takeFields();

    std::vector<Field> m_fields;
    std::vector<int> m_copyInt;
    std::vector<QString> m_copyText;
    std::vector<double> m_copyReal;
    std::vector<int*> m_extraInt;
    std::vector<QString*> m_extraText;
    std::vector<int> m_extraIntCopy;
    std::vector<QString> m_extraTextCopy;
};

class CDlgDxfIniDimLenIn : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26132 };
    explicit CDlgDxfIniDimLenIn(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
    void refresh() override;
};

class CDlgDxfDimTermIn : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26139 };
    explicit CDlgDxfDimTermIn(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
};

class CDlgDxfDimIn : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26136, IDC_TERM = 27130 };
    explicit CDlgDxfDimIn(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
    std::vector<std::pair<UINT, QString>> extraButtons() override;
    void extraCopies(std::vector<int*>& ints, std::vector<QString*>& texts) override;
    void refresh() override;
    void onButton(UINT id) override;
};

class CDlgDxfTVaneDimIn : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26140 };
    explicit CDlgDxfTVaneDimIn(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
};

class CDlgDxfPenInColor : public CDlgDxfFields {
public:
    enum : UINT { IDD = 27402, IDC_PEN1 = 27213, IDC_OTHER = 27290 };
    explicit CDlgDxfPenInColor(QWidget* parent = nullptr);
    // Enter in the edit of pen k + 1.
    void DoEditEntkey(UINT id) override;

protected:
    std::vector<Field> fields() override;
    bool checkOk() override;

private:
    void currentLists(QString (&lists)[8]) const;
};

class CDlgDxfPenInLineW : public CDlgDxfFields {
public:
    enum : UINT { IDD = 27403, IDC_PEN1 = 27291, IDC_OTHER = 27290, IDC_LABEL1 = 27326 };
    explicit CDlgDxfPenInLineW(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
    void refresh() override;
    bool checkOk() override;
    void onListChange(UINT id) override;

private:
    void currentWidths(int (&w)[8]) const;
};

class CDlgDxfDimOut : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26138, IDC_ANG = 27123, IDC_SSLT = 27128, IDC_ORDD = 27129, IDC_POINTER = 27133, IDC_TOLER = 27135 };
    explicit CDlgDxfDimOut(QWidget* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    std::vector<Field> fields() override;
    void afterOk() override;

private:
    int m_nToler = 0;
};

class CDlgDxfPenOut : public CDlgDxfFields {
public:
    enum : UINT { IDD = 26144, IDC_PEN1 = 27213 };
    explicit CDlgDxfPenOut(QWidget* parent = nullptr);

protected:
    std::vector<Field> fields() override;
};

class CDlgDxfLineWidth : public CDlgDxfFields {
public:
    enum : UINT { IDD = 27282, IDC_PEN1 = 27285 };
    // The 25 widths of the lists (hundredths of a millimetre; -3 the preset value).
    static const int kWidths[25];
    explicit CDlgDxfLineWidth(QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    std::vector<Field> fields() override;
};

class CDlgDxfLine : public CqnDialog {
public:
    enum : UINT { IDD = 26131, IDC_LIST = 7300 };
    explicit CDlgDxfLine(QWidget* parent = nullptr);
    CZlDxfConvPrms* m_pPrms = nullptr;
    int m_bOutput = 0;  // 0: the input names, 1: the output names
    int m_bConfirm = 0; // output names shown read-only
    int m_bChanged = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void BuildTemplate() override;

private:
    QString* names() const;
};

// ---------------------------------------------------------------- the top dialogs

class CDlgDxfParamBase : public CqnDialog {
public:
    enum : UINT {
        IDC_FILE = 7229,
        IDC_COMMENT = 26859,
        IDC_MENU = 7020,
        IDC_DEFAULT = 27215,
        ID_LOAD = 25004,
        ID_SAVE = 25005,
    };
    CDlgDxfParamBase(UINT templateId, QWidget* parent);
    ~CDlgDxfParamBase() override;

    // The parameter file edited: set before DoModal, after IDOK the file loaded or saved last.
    QString m_strPrmFile;
    // The parameters.
    CZlDxfConvPrms m_prms;
    int m_bModified = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    CqnComboBox* combo(UINT id) const;

protected:
    // One list of the top dialog.
    struct Row {
        UINT id;
        QString label;
        QStringList entries;
        int* value; // null: handled by the dialog itself
        UINT labelId = 0;
    };
    void BuildTemplate() override;
    virtual std::vector<Row> rows() = 0;
    virtual std::vector<std::pair<UINT, QString>> buttons() = 0;
    // The values compared with the snapshot at OK.
    virtual QStringList snapshotValues() const = 0;
    // The format rules and the enabling of every control.
    virtual void refreshAll() = 0;
    virtual void onList(UINT id) = 0;
    virtual void onButton(UINT id) = 0;
    // After a load or the defaults.
    virtual void afterReset(bool defaults) = 0;

    virtual void showFields();
    virtual void takeFields();
    void takeSnapshot() { m_snapshot = snapshotValues(); }
    void enable(UINT id, bool on);
    // Opens a sub-dialog on the parameters; sets the modified flag when it changed them.
    void runSub(CDlgDxfFields& dlg);

    void onLoad();
    // The save of the menu; false when cancelled or failed.
    bool onSave();
    void limitComment();
    QString startFolder() const;

    std::vector<Row> m_rows;
    QStringList m_snapshot;
};

class CDlgDxfInParam : public CDlgDxfParamBase {
public:
    enum : UINT {
        IDD = 26137,
        IDC_DATASPACE = 7067, IDC_STRWIDTH = 7068, IDC_LWPOLY = 7069, IDC_COMPLEX = 7070, IDC_CONSTRUCT = 7079,
        IDC_LINEKIND = 27121, IDC_METHOD = 27122, IDC_DIMSTYLE = 27123, IDC_PENMODE = 27125, IDC_DIMTEXT = 7072,
        IDC_VALMODE = 7073, IDC_TVDIM = 27124, IDC_LINE = 7017, IDC_DIMLEN = 7018, IDC_DIM = 27142, IDC_PEN = 27143,
    };
    explicit CDlgDxfInParam(QWidget* parent = nullptr);

    // The list index of each input method value (2, 0, 1 → 0, 1, 2).
    int m_nMethod = 0;

protected:
    std::vector<Row> rows() override;
    std::vector<std::pair<UINT, QString>> buttons() override;
    QStringList snapshotValues() const override;
    void refreshAll() override;
    void onList(UINT id) override;
    void onButton(UINT id) override;
    void afterReset(bool defaults) override;
    void showFields() override;
    void takeFields() override;

private:
    void applyMethod();
};

class CDlgDxfOutParam : public CDlgDxfParamBase {
public:
    enum : UINT {
        IDD = 26130,
        IDC_FORMAT = 7065, IDC_FONTNAME = 7066, IDC_WINFONT = 27292, IDC_HIDDEN = 7067, IDC_STRWIDTH = 7072,
        IDC_HATCH = 27293, IDC_PAINT = 27294, IDC_PATTERN = 27295, IDC_CLINE = 27296, IDC_LINEKIND = 7069,
        IDC_LWIDTHSW = 27283, IDC_BLOCK = 7071, IDC_COLOR = 7073, IDC_TEXTDIM = 7068, IDC_SPLINE = 7074,
        IDC_SEGS = 7217, IDC_LAYERMODE = 27287, IDC_LINE = 7017, IDC_LWIDTH = 27284, IDC_DIM = 7019, IDC_PEN = 7021,
        IDC_LWIDTHLABEL = 7399,
    };
    explicit CDlgDxfOutParam(QWidget* parent = nullptr);

protected:
    std::vector<Row> rows() override;
    std::vector<std::pair<UINT, QString>> buttons() override;
    QStringList snapshotValues() const override;
    void refreshAll() override;
    void onList(UINT id) override;
    void onButton(UINT id) override;
    void afterReset(bool defaults) override;
    void showFields() override;
    void takeFields() override;

private:
    void applyFormat(int oldFormat, int newFormat);
    void hatchEntries();
    int m_nFormat = 0;
};
