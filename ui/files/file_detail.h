#pragma once
// The dialogs that show and edit a drawing's stored attributes: the details of a file (read
// only, or editable while a drawing is saved), its variant that edits a file's attributes in
// place, and the entry of a new password.
//
// The password never appears as text: the dialogs hold the stored digest in a CZlFileAtt, a
// new password is turned into a digest as soon as it is entered, and an untouched one keeps
// the stored digest byte for byte.

#include "db/core/head_rec.h"
#include "ui/kit/qn_dialog.h"

#include <QString>
#include <QStringList>

class QTableWidget;

// Enters a new password twice (both masked, each at most the 20 characters the drawing's
// attribute record holds). OK only when the two entries are equal (message 2112 otherwise).
class CDlgFilePassWd : public CqnDialog {
public:
    static constexpr UINT IDD = 26003;
    static constexpr int IDC_PASSWORD = 26906;
    static constexpr int IDC_CONFIRM = 26907;

    explicit CDlgFilePassWd(QWidget* parent = nullptr);

    // The password entered, valid after OK only; the caller turns it into a digest at once.
    QString m_strPassword;
    QString m_strConfirm;

    void OnOK() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The attributes of a drawing file: revision, project, drawing name, comment, dates and the
// property items; editable (with a password button) while a drawing is saved.
class CDlgFileDetail : public CqnDialog {
public:
    static constexpr UINT IDD = 26001;
    static constexpr int IDC_REVISION = 26890, IDC_NAME = 26887, IDC_PROJECT = 26889, IDC_COMMENT = 26888,
                         IDC_FILENAME = 26904;
    static constexpr int IDC_UPD_DAY = 26885, IDC_UPD_MONTH = 26903, IDC_UPD_YEAR = 26901, IDC_CRE_DAY = 26886,
                         IDC_CRE_MONTH = 26902, IDC_CRE_YEAR = 26899;
    static constexpr int IDC_PROPLIST = 26905, IDC_COUNTER = 27012;
    static constexpr int IDC_ADD = 26880, IDC_DELETE = 26881, IDC_LOAD = 26883, IDC_SAVE = 26884,
                         IDC_PASSWORD = 26882;
    // The most property items a drawing holds.
    static constexpr int kMaxProps = 255;

    explicit CDlgFileDetail(QWidget* parent = nullptr);

    int m_bEdit = 0;
    QString m_strRevision, m_strName, m_strProject, m_strComment, m_strFileName;
    // The stored password as the drawing holds it (a digest); the password button replaces it.
    CZlFileAtt m_pwdAtt;
    // 1 once a new password was entered.
    int m_bPasswordChanged = 0;
    int m_iUpdDay = 0, m_iUpdMonth = 0, m_iUpdYear = 0, m_iCreDay = 0, m_iCreMonth = 0, m_iCreYear = 0;
    // The caller's property names and values (equal lengths); null: the list is neither
    // filled nor read back.
    QStringList* m_pNames = nullptr;
    QStringList* m_pValues = nullptr;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The list's rows as names and values.
    void ckRows(QStringList& names, QStringList& values) const;
    int ckRowCount() const;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Steps of OK that test the dates and the rows; 1 when all passed.
    int ckCheckAndTake();
    void ckUpdateCounter();
    void ckFillRows(const QStringList& names, const QStringList& values);
    void OnAdd();
    void OnDelete();
    void OnLoad();
    void OnSave();
    void OnPassword();

    QTableWidget* m_pList = nullptr;
};

// The details of a file edited in place: writable dates and "保存" in place of OK, whose checks
// always run.
class CDlgPictAttrDetail : public CDlgFileDetail {
public:
    explicit CDlgPictAttrDetail(QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
};
