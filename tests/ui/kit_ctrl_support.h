#pragma once
// What the tests of the kit's controls share: a host window of ours that records commands and
// messages, hooks answered for the duration of a test, palette changes undone, and pictures.

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace kittest {

// A window of ours: commands reaching it (id, code) and the messages sent or posted to it
// (message, wParam, lParam) are recorded.
class RecordingHost : public QWidget, public CKWnd {
public:
    RecordingHost() : CKWnd(this) {}
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        if (!cmdUI) commands.push_back({id, code});
        return FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_COMMAND) messages.push_back({message, wParam, lParam});
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    // The recorded messages of one number: (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> of(UINT message) const {
        std::vector<std::pair<WPARAM, LPARAM>> found;
        for (const auto& [m, w, l] : messages)
            if (m == message) found.push_back({w, l});
        return found;
    }
    std::vector<std::pair<UINT, int>> commands;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
};

// Answers popup menus for the life of the object.
class ScopedPopupAnswer {
public:
    explicit ScopedPopupAnswer(std::function<UINT(const plat::PopupMenuRequest&)> answer)
        : m_previous(plat::setPopupMenuHandler(std::move(answer))) {}
    ~ScopedPopupAnswer() { plat::setPopupMenuHandler(std::move(m_previous)); }
    ScopedPopupAnswer(const ScopedPopupAnswer&) = delete;
    ScopedPopupAnswer& operator=(const ScopedPopupAnswer&) = delete;

private:
    plat::PopupMenuHandler m_previous;
};

// Changes the application palette and puts the old one back.
class ScopedAppPalette {
public:
    ScopedAppPalette() : m_saved(QApplication::palette()) {}
    ~ScopedAppPalette() { QApplication::setPalette(m_saved); }
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

private:
    QPalette m_saved;
};

inline COLORREF pixelAt(const QImage& image, int x, int y) {
    return tvui::toColorRef(QColor(image.pixel(x, y)));
}

// The widget as it paints itself.
inline QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Keeps the picture for people to look at.
inline void keepPicture(QWidget* w, const QString& name) {
    EXPECT_TRUE(w->grab().save(tvtest::artifactPath(name), "PNG")) << name.toStdString();
}

// Makes the shared fonts, pattern and colours of the UI resources once (from default options).
// The UI start-up it runs installs the windowed answers of message boxes and folder choosers;
// the answers in place before are put back, so that later tests are never left waiting on a
// window nobody closes.
inline void useSharedUiSet() {
    static bool made = false;
    if (made) return;
    plat::MessageBoxHandler messages = plat::setMessageBoxHandler({});
    plat::FolderBrowseHandler folders = plat::setFolderBrowseHandler({});
    plat::setMessageBoxHandler(messages);
    plat::setFolderBrowseHandler(folders);
    {
        tvtest::ScopedTempHome home;
        made = _CreateUiGdiSet() == 1;
    }
    plat::setMessageBoxHandler(std::move(messages));
    plat::setFolderBrowseHandler(std::move(folders));
    EXPECT_TRUE(made);
}

// Lets posted events and messages arrive.
inline void drain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kittest
