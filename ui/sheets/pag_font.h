#pragma once
// CPagFontCustomize: the options page "フォント" (template 26024): the fonts of the property
// dialogs, the ribbon bar and the popup menus (face name, point size, bold, italic) with a live
// sample, stored in "ZilFonts" of the options file. The face list holds the scalable Japanese
// faces; vertical faces (names beginning with "@") are never listed.

#include "platform/gdi_types.h"
#include "ui/kit/qn_page.h"

#include <QFont>
#include <QString>

class QTreeWidget;

class CPagFontCustomize : public CqnPropertyPage {
public:
    enum : int {
        IDC_KIND = 26702, IDC_FACE = 26860, IDC_FACES = 26992, IDC_SIZE = 26861, IDC_SIZES = 26993,
        IDC_BOLD = 26764, IDC_ITALIC = 26765, IDC_SAMPLE = 26720
    };

    CPagFontCustomize();
    ~CPagFontCustomize() override;

    // The faces the list offers, sorted.
    static QStringList ckFaceNames();

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // A font was changed since the last reset (takes effect at the next start).
    int IsChanged() const { return m_bChanged; }
    const LOGFONTW& Font(int kind) const { return m_fonts[kind]; }

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readFonts(const QString& file);
    void takeKind(int kind);
    void storeKind(int kind);
    void showKind();
    void redrawSample();
    static void selectText(QTreeWidget* tree, const QString& text);

    LOGFONTW m_fonts[3] = {};
    int m_nKind = 0;
    QString m_strFace;
    int m_nSize = 9;
    int m_bBold = 0, m_bItalic = 0;
    int m_bChanged = 0;
    bool m_bHasSample = false;
    bool m_bFilling = false;
    QFont m_sample;
};
