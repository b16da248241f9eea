#pragma once
// The command actions: one QAction per command id for the whole program, made on first request
// with its text, tip, icon and key text, and connected once to the command road (the main
// window's OnCommand(id, 0, null), tvui::SetCmdAction). Built-in menus, user menus, popup menus
// and tool bars show the same action, so the state the update road sets shows everywhere at
// once. The key text only shows the key at the right of a menu item: keys are not shortcuts of
// the actions, the application's key filter translates them through the accelerator table.

#include "platform/win_types.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>

class QAction;

namespace tvui {

class CKCmdActions : public QObject {
public:
    using TextSource = std::function<QString(UINT id)>;
    using IconSource = std::function<QIcon(UINT id)>;

    // The program's registry, a child of the application object (its actions go with it);
    // null without a QCoreApplication.
    static CKCmdActions* instance();

    // The action of a command id, made on first request; null for id 0. fallbackText names
    // the command when the text source does not (a menu built from its own name table).
    QAction* Action(UINT id, const QString& fallbackText = QString());
    // The action when it was made, else null.
    QAction* Find(UINT id) const;
    int Count() const { return int(m_actions.size()); }

    // Where texts come from: the menu text, the tip (tool tip and status tip) and the icon
    // of an id. An empty function restores the default (text and tip: the first line of the
    // command string, tvui::LoadResString; no icon). Made actions take the new texts.
    void SetTextSource(TextSource source);
    void SetTipSource(TextSource source);
    void SetIconSource(IconSource source);
    // The key name shown at the right of the command's menu items; empty shows none.
    void SetKeyText(UINT id, const QString& key);
    QString KeyText(UINT id) const;
    // Reads the texts, tips and icons of every made action again.
    void RefreshTexts();

private:
    explicit CKCmdActions(QObject* parent);
    void applyTexts(UINT id, QAction* action) const;

    std::unordered_map<UINT, QAction*> m_actions;
    std::unordered_map<UINT, QString> m_keys;
    std::unordered_map<UINT, QString> m_fallback;
    TextSource m_text;
    TextSource m_tip;
    IconSource m_icon;
};

// The registry's action of the id (CKCmdActions::instance()->Action), null without one.
QAction* CmdAction(UINT id);

} // namespace tvui
