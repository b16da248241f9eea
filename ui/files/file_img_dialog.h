#pragma once
// "イメージリスト": the drawing files of one folder as thumbnails of the pictures they hold,
// sorted by name, size, update date or creation date, with the attributes of the selected one.
// Opened from the drawing-file window, which takes over the folder, type and chosen files.

#include "ui/kit/qn_dialog.h"

#include <QImage>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <vector>

class CqnDirListBox;
class CqnDrvComboBox;

// One drawing of the list; its size and stored dates are read once, when the folder is read.
struct CKFileImgEntry {
    QString name;   // file name without folder
    int source = 0; // enumeration number
    qint64 size = 0;
    int updated = 0, created = 0; // stored dates with the two-digit years made four-digit
    bool attributes = false;      // the attributes could be read
};

// The thumbnail list in icon mode: the preview each file holds, or the default picture.
class CKFileDlgImgListCtrl : public QListWidget {
public:
    explicit CKFileDlgImgListCtrl(QWidget* parent = nullptr);
    // Rebuilds the items from the sorted entries of the folder; the item whose source equals
    // select is selected (the first when select lies before every source; none for -1).
    void ckRebuild(const QString& folder, const std::vector<CKFileImgEntry>& entries, int select);
    static QImage ckDefaultPicture();
};

class CKFileImgDialog : public CqnDialog {
public:
    static constexpr UINT IDD = 26142;
    static constexpr int IDC_LIST = 27162, IDC_TYPE = 27166, IDC_SORT = 27217, IDC_ASCENDING = 27218,
                         IDC_DESCENDING = 27219, IDC_FOLDER = 26947, IDC_FILENAME = 26893, IDC_REVISION = 26890,
                         IDC_CREATED = 26892, IDC_UPDATED = 26891, IDC_PROJECT = 26889, IDC_NAME = 26887,
                         IDC_COMMENT = 26888, IDC_DRIVE = 27173;

    explicit CKFileImgDialog(QWidget* parent = nullptr);

    // Set by the file dialog before DoModal.
    QString m_strFolder;
    QString m_strFilter;       // "description|pattern|..." pairs
    int m_nFilterIndex = 1;    // the file dialog's, 1-based
    int m_bMulti = 0;
    // After OK: the chosen names (without folder) and the chosen type's filter index (1-based).
    QStringList m_chosen;
    int m_nChosenFilterIndex = 1;

    // Sort key (0 name, 1 size, 2 update date, 3 creation date) and direction.
    int m_nSortKey = 0;
    int m_bDescending = 0;

    // The entries in the order of the rule: by the key in the direction; equal sizes by name
    // the other way, equal update dates by name ascending, equal creation dates by name
    // descending; names without regard to case. Entries without attributes are left out of a
    // date order.
    static void ckSort(std::vector<CKFileImgEntry>& entries, int key, int descending);
    // Reads the folder's native drawing and symbol files matching the pattern.
    static std::vector<CKFileImgEntry> ckReadFolder(const QString& folder, const QString& pattern);
    // The offered types: every filter entry but the DXF, DWG, DWX and SXF ones (0-based filter
    // positions).
    static std::vector<int> ckOfferedTypes(const QString& filter);

    const std::vector<CKFileImgEntry>& ckEntries() const { return m_shown; }
    CKFileDlgImgListCtrl* ckList() const { return m_pList; }
    // Reads the folder again with the selected type and sorts it.
    void ckFill();
    // Sorts the entries read with the current key and direction again.
    void ckResort();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // The folder list's choice: its folder is listed.
    void OnSelchangeListDir();
    // The drive list's choice: a drive other than the folder's lists its root (message 2106
    // when it cannot be shown).
    void OnSelchangeCombDrv();

protected:
    void BuildTemplate() override;

private:
    void ckShowSelection();

    CKFileDlgImgListCtrl* m_pList = nullptr;
    CqnDirListBox* m_pDirs = nullptr;
    CqnDrvComboBox* m_pDrive = nullptr;
    std::vector<int> m_types;
    std::vector<CKFileImgEntry> m_all;   // as read, with their attributes
    std::vector<CKFileImgEntry> m_shown; // sorted
    QString m_strShownFile;
};
