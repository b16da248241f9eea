#pragma once
// The five data folders of the drawing-file dialog: for each a display name, a folder and a
// picture shown on the dialog's folder buttons. One page per folder in a tabbed dialog.

#include "ui/kit/qn_dialog.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;

class CPagSetDir : public QWidget {
public:
    static constexpr UINT IDD = 26141;
    static constexpr int IDC_NAME = 27157, IDC_FOLDER = 26826, IDC_PICTURE = 26827, IDC_PICTURE_BTN = 27156,
                         IDC_FOLDER_BROWSE = 26526, IDC_PICTURE_BROWSE = 26527;
    // Longest display name in characters.
    static constexpr int kNameMax = 14;

    CPagSetDir(int number, QWidget* parent = nullptr);

    // The folder's name, path and picture file; loaded into the edits by ckLoad, taken back by
    // ckTake.
    QString m_strName, m_strFolder, m_strPicture;
    void ckLoad();
    void ckTake();
    // The edit check: a name cut to 14 characters (message 2165) and a changed picture path
    // tested as a ".bmp" file (restored to the last accepted one on failure). 1 when passed.
    int ckCheck();
    // The picture button's picture: the BMP file fitted into 32 x 32, else the default picture.
    static QImage ckFolderPicture(const QString& path);
    QImage ckButtonPicture() const { return m_picture; }
    // Off while the focus goes to Cancel: the checks are skipped.
    void ckSetValidate(int on) { m_bValidate = on; }

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QLineEdit* m_pPicture = nullptr;
    QPushButton* m_pPictureBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ckRefreshPicture();
    void OnBrowseFolder();
    void OnBrowsePicture();

    int m_nNumber;
    QString m_strLastPicture;
    QString m_strLastFolder;
    int m_bPicChanged = 0;
    int m_bValidate = 0;
    int m_bChecking = 0;
    QImage m_picture;
};

// "フォルダ設定": the five pages; OK stores the folders with Zilui_SetDataPath.
class CDlgSetDir : public CqnDialog {
public:
    static constexpr UINT IDD = 26141;
    CDlgSetDir(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

    CPagSetDir* GetPage(int index) const { return index >= 0 && index < 5 ? m_pages[index] : nullptr; }
    QTabWidget* ckTabs() const { return m_pTabs; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void BuildTemplate() override;

private:
    QString m_strCaption;
    int m_nStart;
    CPagSetDir* m_pages[5] = {};
    QTabWidget* m_pTabs = nullptr;
    int m_nActive = 0;
};
