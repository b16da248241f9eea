#pragma once
// Shared pieces of the menu and key tests: a menu-key settings object on the command-name
// table, read from a file of the test's home; and a window of ours that records commands.

#include "tests/ui/settings_test_env.h"

#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/profile_menu_key.h"

#include <QWidget>

#include <vector>

namespace tvtest {

// The flags of a key given by its virtual key code, not inverting the menu.
constexpr BYTE V = FVIRTKEY | FNOINVERT;

// A settings test with the command-name table and a menu-key settings object on it.
class MenuKeyTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_ids.Initial();
        m_profile.SetIdInfo(&m_ids);
    }
    // Writes the text as a UTF-16 settings file in the home and reads it into the profile.
    int readText(const QString& text) {
        const QString path = filePath();
        writeBytes(path, utf16File(text));
        return m_profile.Read(path);
    }
    QString filePath() const { return home() + QStringLiteral("/menuk.ini"); }
    // The file as written, as text.
    QString writtenText() {
        const QByteArray bytes = readBytes(filePath());
        if (bytes.size() < 2) return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }

    CkProfileIdInfo m_ids;
    CkProfileMenuKey m_profile;
};

// A window of ours that records the commands it receives.
class CommandWindow : public QWidget, public CKWnd {
public:
    CommandWindow() : CKWnd(this) {}
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        if (!control) commands.push_back(id);
        return TRUE;
    }
    std::vector<UINT> commands;
};

} // namespace tvtest
