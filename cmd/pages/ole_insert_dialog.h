#pragma once
// The insert-object dialog ("オブジェクトの挿入"): an object made from a file, either holding
// the file's bytes (embedded) or only its path (linked), shown by a preview of the file (an
// image, the first page of a PDF, else the file type's icon) or, when asked, by the icon. New
// objects of other programs cannot be made here, and no program named by a file or by embedded
// data is ever started.

#include "platform/geometry.h"
#include "ui/kit/qn_dialog.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class CZilCntrItem;
class QLabel;

class CKOleInsertDialog : public CqnDialog {
public:
    static constexpr UINT IDD = 6460;
    static constexpr int IDC_FILE = 7100, IDC_BROWSE = 7101, IDC_LINK = 7102, IDC_ICON = 7103, IDC_PREVIEW = 7104,
                         IDC_RESULT = 7105;
    // Options (flags of the constructor and the dialog's choice); "create new" is never offered.
    enum : DWORD {
        IOF_SELECTCREATENEW = 0x2, IOF_SELECTCREATEFROMFILE = 0x4, IOF_CHECKLINK = 0x8, IOF_CHECKDISPLAYASICON = 0x10
    };
    // The selection type: the first is never offered here.
    enum Selection { createNewItem = 0, insertFromFile = 1, linkToFile = 2 };
    // Largest file embedded, in bytes.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    // Longest side of a preview, in pixels.
    static constexpr int kPreviewSide = 1024;

    explicit CKOleInsertDialog(DWORD flags = IOF_SELECTCREATEFROMFILE, QWidget* parent = nullptr);
    ~CKOleInsertDialog() override;

    // The chosen file; set before DoModal it is the file offered first.
    QString m_strPath;
    // IOF_ flags: the link and icon choices.
    DWORD m_dwFlags = IOF_SELECTCREATEFROMFILE;

    QString GetPathName() const { return m_strPath; }
    int GetSelectionType() const { return (m_dwFlags & IOF_CHECKLINK) ? linkToFile : insertFromFile; }
    BOOL IsDisplayAsIcon() const { return (m_dwFlags & IOF_CHECKDISPLAYASICON) ? TRUE : FALSE; }

    // Makes the chosen object in the item: the file's bytes (embedded) or its path (linked),
    // with the preview or the icon as its picture. FALSE when the file cannot be read (not a
    // regular file, larger than kMaxFileBytes) or the item refuses the object.
    BOOL CreateItem(CZilCntrItem* item);

    // The preview of a file: an image the image library or Qt's readers read, the first page of
    // a PDF converted by the page converter, else the file type's icon; scaled to at most
    // kPreviewSide pixels. extent gets the size in 0.01 mm (longest side at most 100 mm).
    static QImage ckFilePreview(const QString& path, CSize* extent);
    // The file type's icon (64 pixels) and its extent.
    static QImage ckFileIcon(const QString& path, CSize* extent);
    // The file type's name as the object's type.
    static QString ckFileTypeName(const QString& path);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

protected:
    void BuildTemplate() override;

private:
    void OnBrowse();
    // The preview and the result text for the path and choices.
    void UpdatePreview();
    void TakeControls();

    // The picture of the chosen file and choices, made once for the preview and the object.
    QImage PictureFor(CSize* extent);

    QLabel* m_pPreview = nullptr;
    QLabel* m_pResult = nullptr;
    QString m_strPicKey;
    QImage m_picture;
    CSize m_szPicExtent;
};
