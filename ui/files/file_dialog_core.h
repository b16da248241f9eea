#pragma once
// The window of the drawing-file dialog: Qt's own file dialog (never the platform's) embedded
// beside a panel of five data-folder buttons, with the preview and the attributes of the
// chosen drawing under it and the buttons of the chosen file type. Its file dialog's
// confirmation runs CKFileDialog's checks before the window ends.

#include "ui/kit/qn_dialog.h"

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QWidget>

class CKFileDialog;
class CKFileDialogCore;
class QLabel;
class QPushButton;

// The preview of the chosen drawing: its stored picture, centred in a sunken frame.
class CKFileDlgImgView : public QWidget {
public:
    static constexpr int kInset = 6;
    explicit CKFileDlgImgView(QWidget* parent = nullptr);
    // Loads the stored picture of a native drawing or symbol file (122 x 102); anything else
    // empties the preview.
    void ckSetFile(const QString& path);
    const QImage& ckImage() const { return m_image; }
    QSize sizeHint() const override { return {122 + 2 * kInset + 8, 102 + 2 * kInset + 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// Qt's file dialog inside the window; its confirmation goes to the window's checks.
class CKFileDlgFrame : public QFileDialog {
public:
    CKFileDlgFrame(CKFileDialogCore* core, QWidget* parent);
    void accept() override;
    void reject() override;

private:
    CKFileDialogCore* m_pCore;
};

class CKFileDialogCore : public CqnDialog {
public:
    static constexpr UINT IDD = 26000;
    // Folder buttons 1-5 and their names, the folder settings button.
    static constexpr int IDC_DIR1 = 27143, IDC_DIRNAME1 = 27149, IDC_SETDIR = 27148;
    // Attribute labels.
    static constexpr int IDC_REVISION = 26890, IDC_PROJECT = 26889, IDC_NAME = 26887, IDC_CREATED = 26892,
                         IDC_UPDATED = 26891, IDC_COMMENT = 26888, IDC_PARAM_CAPTION = 27161,
                         IDC_PARAM_FILE = 26893;
    // Type-dependent buttons and switches.
    static constexpr int IDC_DETAIL = 26883, IDC_SEARCH = 26884, IDC_DXFPARAM = 26885, IDC_OVFSTATUS = 26886,
                         IDC_PDFPARAM = 26908, IDC_OPENOMIT = 27176, IDC_CNVLOG = 27426, IDC_SHOWLOG = 27427,
                         IDC_DELLOG = 27428, IDC_PREVIEW = 100, IDC_IMGLIST = 1125;

    CKFileDialogCore(CKFileDialog* owner, QWidget* parent);

    CKFileDlgFrame* ckFrame() const { return m_pFrame; }
    CKFileDlgImgView* ckPreview() const { return m_pPreview; }
    CKFileDialog* ckOwner() const { return m_pOwner; }

    // The file dialog confirmed these names: the owner's checks choose the accepted ones; with
    // any accepted the window ends with IDOK, else it stays (a multiple choice empties the name
    // box).
    void ckConfirm(const QStringList& files);
    // The 1-based filter index now selected.
    int ckFilterIndex() const;
    // Moves the file dialog to data folder n (1-5): message 2119 when it does not exist.
    int ckDirChange(int n);
    // The type rules for the filter index: which buttons show, their captions and, in a save
    // dialog, the typed name's extension (oldIndex: the previous type, 0 for none).
    void ckApplyTypeRules(int index, int oldIndex);
    // Reads the five data folders into the buttons and names.
    void ckLoadFolders();
    // Shows the attributes of the selection (or of the drawing being saved).
    void ckShowSelection(const QString& path);
    void ckClearAttributes();
    // The owner's attribute fields into the six labels.
    void ckShowAttributes();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void OnDetail();
    void OnSetDir();
    void OnDxfParam();
    void OnShowLog();
    void OnImageList();
    void OnSearch();
    void OnDeleteLog();
    void ckShowParamFile();

    CKFileDialog* m_pOwner;
    CKFileDlgFrame* m_pFrame = nullptr;
    CKFileDlgImgView* m_pPreview = nullptr;
    QPushButton* m_pDirButtons[5] = {};
    QLabel* m_pDirNames[5] = {};
    QString m_dirPaths[5];
    int m_nFilterIndex = 1;
    // The name box's text as it was before a type change (Qt's own dialog changes it too).
    QString m_strNameBeforeType;
};
