#pragma once
// CPagQButtonCustomize: the page "Ｑボタン" (template 27400) for a host sheet: the eight quick
// buttons, each a one-letter toggle bound to an on/off display or system switch, with its name
// and face colour. Bind, unbind, rename, recolour and reorder; section "QButton" of the
// customisation file is written on apply when something differs (always into the file of a
// customisation sheet that has one).

#include "ui/kit/qn_page.h"

#include <QString>

#include <array>

class QPushButton;
class QTreeWidgetItem;

class CPagQButtonCustomize : public CqnPropertyPage {
public:
    enum : int {
        IDC_TREE = 27401, IDC_BIND = 26518, IDC_UNBIND = 26519, IDC_UNBINDALL = 27423, IDC_BUTTON0 = 27402,
        IDC_RADIO0 = 27415, IDC_LEFT = 27410, IDC_RIGHT = 27411, IDC_NAME = 27412, IDC_FUNCTION = 27414,
        IDC_COLOR = 27413, IDC_DESCRIPTION = 26859
    };
    static constexpr int kButtons = 8;

    struct Button {
        QString name, function;
        int color = -1;
        int id = -1;
    };

    CPagQButtonCustomize();
    ~CPagQButtonCustomize() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnKillActive() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The default letter of button i (0-7).
    static QString defaultName(int i);
    const Button& button(int i) const { return m_buttons[size_t(i)]; }
    int current() const { return m_nCurrent; }

protected:
    void BuildTemplate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString settingsFile() const;
    void readButtons();
    void show();
    void paintButton(int i);
    void fillTree();
    void onTreeSelection();
    void onNameEdited(const QString& text);
    void takeName();
    void setCurrent(int i);
    void move(int by);

    std::array<Button, kButtons> m_buttons;
    int m_nCurrent = 0;
    int m_nSelId = -1;
    QString m_strSelText;
    bool m_bShowing = false;
};
