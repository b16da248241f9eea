#pragma once
// The drawing search of the drawing-file window: "検索" collects the conditions (dates,
// names, properties, words in entities) and searches the folder's files; "ファイル検索結果"
// lists the hits with the picture and attributes of the selected one.

#include "ui/kit/qn_dialog.h"

#include <QAbstractButton>
#include <QImage>
#include <QStringList>

class QListWidget;
class QTableWidget;

// The picture a drawing file holds, in a sunken frame.
class CBtnThumbnailView : public QAbstractButton {
public:
    explicit CBtnThumbnailView(QWidget* parent = nullptr);
    // The picture of a native drawing or symbol file; nothing for anything else.
    void SetThumbnail(const QString& path);
    const QImage& ckImage() const { return m_image; }
    QSize sizeHint() const override { return {122 + 12, 102 + 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class CDlgFileSearch : public CqnDialog {
public:
    static constexpr UINT IDD = 26002;
    // Dates: created from / to, updated from / to (year, month, day each).
    static constexpr int IDC_CF_Y = 26899, IDC_CF_M = 26902, IDC_CF_D = 26886, IDC_CT_Y = 26894, IDC_CT_M = 26895,
                         IDC_CT_D = 26898, IDC_UF_Y = 26901, IDC_UF_M = 26903, IDC_UF_D = 26885, IDC_UT_Y = 26893,
                         IDC_UT_M = 26897, IDC_UT_D = 26896;
    static constexpr int IDC_FILENAME = 26904, IDC_NAME = 26887, IDC_COMMENT = 26888, IDC_PROJECT = 26889,
                         IDC_WORDS = 27303;
    static constexpr int IDC_TEXTS = 27301, IDC_PARTS = 27302, IDC_CASE = 27300, IDC_WIDTH = 27287,
                         IDC_SUBDIR = 27286, IDC_REMEMBER = 27288, IDC_POINTERS = 27304, IDC_DIMS = 27305,
                         IDC_BLOCKS = 27306, IDC_INTOBLK = 27289;
    static constexpr int IDC_PROPLIST = 26905, IDC_COUNTER = 27012, IDC_ADD = 26880, IDC_DELETE = 26881,
                         IDC_LOAD = 26883, IDC_SAVE = 26884;
    static constexpr int kMaxRows = 255;

    explicit CDlgFileSearch(QWidget* parent = nullptr);

    // Set by the caller: the base folder, the candidates (names below it) and the pattern used
    // for sub-folders. After OK the candidates are the hits (names below the base folder).
    QString m_strBase;
    QStringList m_candidates;
    QString m_strPattern;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    int ckRowCount() const;

protected:
    void BuildTemplate() override;

private:
    QString text(int id) const;
    bool checked(int id) const;
    void ckEnableWords();
    void ckStore();
    void ckRestore();
    void ckRows(QStringList& names, QStringList& values) const;
    void ckUpdateCounter();

    QTableWidget* m_pList = nullptr;
};

class CDlgFileSearchResult : public CqnDialog {
public:
    static constexpr UINT IDD = 27346;
    static constexpr int IDC_LIST = 27317, IDC_PICTURE = 27320, IDC_AGAIN = 27163, IDC_REVISION = 26890,
                         IDC_PROJECT = 26889, IDC_NAME = 26887, IDC_CREATED = 26892, IDC_UPDATED = 26891,
                         IDC_COMMENT = 26888;

    explicit CDlgFileSearchResult(QWidget* parent = nullptr);

    // The folder the names are below, the names to show, and after OK the chosen ones (empty:
    // search again).
    QString m_strBase;
    QStringList m_names;
    QStringList m_chosen;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    QListWidget* ckList() const { return m_pList; }

protected:
    void BuildTemplate() override;

private:
    void ckShow(int row);

    QListWidget* m_pList = nullptr;
    CBtnThumbnailView* m_pPicture = nullptr;
};

// The search loop of the drawing-file window: search, results, again until files are chosen
// or the search is cancelled. The chosen files as full paths; empty when none.
QStringList Zilui_RunFileSearch(QWidget* parent, const QString& base, const QStringList& candidates,
                                const QString& pattern);
