#pragma once
// Real input of the X server through XTest on a connection of its own, for the tests that run
// on xcb (e.g. under xvfb-run): the pointer moves, its buttons and keys come to the program
// through the window system as a person's would. libX11 and libXtst are loaded at run time;
// elsewhere (offscreen, no libraries) ok() is false.

#include <QGuiApplication>
#include <QPoint>

#include <dlfcn.h>

namespace tvtest {

class RealInput {
public:
    RealInput() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtst) return;
        m_open = reinterpret_cast<Open>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<Close>(dlsym(m_x11, "XCloseDisplay"));
        m_flush = reinterpret_cast<Flush>(dlsym(m_x11, "XFlush"));
        m_keycode = reinterpret_cast<Keycode>(dlsym(m_x11, "XKeysymToKeycode"));
        m_motion = reinterpret_cast<Motion>(dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<Button>(dlsym(m_xtst, "XTestFakeButtonEvent"));
        m_key = reinterpret_cast<Key>(dlsym(m_xtst, "XTestFakeKeyEvent"));
        if (m_open && m_close && m_flush && m_keycode && m_motion && m_button && m_key) m_dpy = m_open(nullptr);
    }
    ~RealInput() {
        if (m_dpy) m_close(m_dpy);
        if (m_xtst) dlclose(m_xtst);
        if (m_x11) dlclose(m_x11);
    }
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    bool ok() const { return m_dpy != nullptr; }
    void move(const QPoint& global) {
        m_motion(m_dpy, -1, global.x(), global.y(), 0);
        m_flush(m_dpy);
    }
    // Button 1 is the left one.
    void button(unsigned b, bool press) {
        m_button(m_dpy, b, press ? 1 : 0, 0);
        m_flush(m_dpy);
    }
    // An X keysym pressed and released (0xff1b Escape).
    void key(unsigned long keysym) {
        const unsigned k = m_keycode(m_dpy, keysym);
        m_key(m_dpy, k, 1, 0);
        m_key(m_dpy, k, 0, 0);
        m_flush(m_dpy);
    }
    // An X keysym with Control held.
    void ctrlKey(unsigned long keysym) { modKey(0xffe3, keysym); }
    // An X keysym with a modifier key held (0xffe3 Control, 0xffe1 Shift).
    void modKey(unsigned long modKeysym, unsigned long keysym) {
        const unsigned mod = m_keycode(m_dpy, modKeysym), k = m_keycode(m_dpy, keysym);
        m_key(m_dpy, mod, 1, 0);
        m_key(m_dpy, k, 1, 0);
        m_key(m_dpy, k, 0, 0);
        m_key(m_dpy, mod, 0, 0);
        m_flush(m_dpy);
    }

private:
    using Display = void;
    using Open = Display* (*)(const char*);
    using Close = int (*)(Display*);
    using Flush = int (*)(Display*);
    using Keycode = unsigned char (*)(Display*, unsigned long);
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    using Key = int (*)(Display*, unsigned, int, unsigned long);
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    Open m_open = nullptr;
    Close m_close = nullptr;
    Flush m_flush = nullptr;
    Keycode m_keycode = nullptr;
    Motion m_motion = nullptr;
    Button m_button = nullptr;
    Key m_key = nullptr;
    Display* m_dpy = nullptr;
};

} // namespace tvtest
