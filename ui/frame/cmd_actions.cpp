/*
 * Keeps one shared QAction per command id and fills in its text, tip, icon and key name. Action
 * makes and wires an action on first request; applyTexts is the one place that writes its texts,
 * and the setters call it again so that actions already handed out follow a change. Key names and
 * fallback texts are stored by id apart from the actions, so they may arrive before the action
 * exists.
 */
#include "ui/frame/cmd_actions.h"

#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_res.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace tvui {

namespace {

// The first line of the command string ("tip\nshort name").
QString commandTip(UINT id) {
    QString text;
    LoadResString(id, text);
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

CKCmdActions::CKCmdActions(QObject* parent) : QObject(parent) {}

CKCmdActions* CKCmdActions::instance() {
    // The QPointer becomes null when the application object deletes the registry, so a later
    // application object gets a new one instead of a dangling pointer.
    static QPointer<CKCmdActions> registry;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (!registry) registry = new CKCmdActions(app);
    return registry;
}

QAction* CKCmdActions::Find(UINT id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CKCmdActions::Action(UINT id, const QString& fallbackText) {
    if (id == 0) return nullptr;
    // The first fallback given for an id is kept and later ones are ignored. It is stored before
    // the action is made, because applyTexts looks it up there.
    if (!fallbackText.isEmpty() && !m_fallback.count(id)) {
        m_fallback[id] = fallbackText;
        if (QAction* action = Find(id); action && action->text().isEmpty()) applyTexts(id, action);
    }
    if (QAction* action = Find(id)) return action;
    auto* action = new QAction(this);
    SetCmdAction(action, int(id));
    // Triggering a menu item never toggles the check mark: the update road sets it.
    action->setCheckable(false);
    applyTexts(id, action);
    m_actions.emplace(id, action);
    return action;
}

void CKCmdActions::applyTexts(UINT id, QAction* action) const {
    QString text = m_text ? m_text(id) : commandTip(id);
    // The fallback also serves when a text source is set but returns nothing for the id.
    if (text.isEmpty())
        if (const auto fallback = m_fallback.find(id); fallback != m_fallback.end()) text = fallback->second;
    const auto key = m_keys.find(id);
    // A tab separates the key name in a menu item: "Save" with key "F2" becomes "Save\tF2", while
    // the tool tip below falls back to plain "Save".
    action->setText(key == m_keys.end() || key->second.isEmpty() ? text : text + QLatin1Char('\t') + key->second);
    const QString tip = m_tip ? m_tip(id) : commandTip(id);
    action->setToolTip(tip.isEmpty() ? text : tip);
    action->setStatusTip(tip);
    action->setIcon(m_icon ? m_icon(id) : QIcon());
}

void CKCmdActions::SetTextSource(TextSource source) {
    m_text = std::move(source);
    RefreshTexts();
}

void CKCmdActions::SetTipSource(TextSource source) {
    m_tip = std::move(source);
    RefreshTexts();
}

void CKCmdActions::SetIconSource(IconSource source) {
    m_icon = std::move(source);
    RefreshTexts();
}

void CKCmdActions::SetKeyText(UINT id, const QString& key) {
    if (key.isEmpty()) m_keys.erase(id);
    else m_keys[id] = key;
    if (QAction* action = Find(id)) applyTexts(id, action);
}

QString CKCmdActions::KeyText(UINT id) const {
    const auto it = m_keys.find(id);
    return it == m_keys.end() ? QString() : it->second;
}

void CKCmdActions::RefreshTexts() {
    // The sources run while m_actions is being walked, so they must not request an action that
    // does not exist yet: inserting it could invalidate the iteration.
    for (const auto& [id, action] : m_actions) applyTexts(id, action);
}

QAction* CmdAction(UINT id) {
    CKCmdActions* registry = CKCmdActions::instance();
    return registry ? registry->Action(id) : nullptr;
}

} // namespace tvui
