#pragma once
// CkProfileMenuKey: the user's menus, submenus and shortcut keys, kept in memory and stored
// by command name in "ZilMenuK.ini" of the style folder or in a menu settings file the user
// names (".Ms13"). The file is read and written as a whole through CkPFile.

#include "platform/win_types.h"

#include <QList>
#include <QString>
#include <QStringView>

class CkPFile;
class CkProfileIdInfo;

// A shortcut key, laid out like the Windows accelerator record (6 bytes) so that arrays of
// it are copied in and out as they stand. key holds a Windows virtual-key number when
// FVIRTKEY is set, else a character code.
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
static_assert(sizeof(ACCEL) == 6, "ACCEL is 6 bytes");

// Modifier bits of ACCEL::fVirt.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

class CkProfileMenuKey {
public:
    // Version written once a file has been read.
    static constexpr int kVersion = 980701;
    // Menu items: a separator, and references to submenus kMenuPop + n (n = 0..99).
    static constexpr UINT kSeparator = UINT(-1);
    static constexpr UINT kMenuPop = 600;
    static constexpr UINT kMenuPopEnd = 699;
    // Colour of a menu without one.
    static constexpr COLORREF kNoColor = COLORREF(-1);

    // Empty lists, version 0, no command-name table.
    CkProfileMenuKey();
    virtual ~CkProfileMenuKey();
    CkProfileMenuKey(const CkProfileMenuKey&) = delete;
    CkProfileMenuKey& operator=(const CkProfileMenuKey&) = delete;

    // Stores the table (not owned), then reads "ZilMenuK.ini".
    void SetIdInfo(CkProfileIdInfo* idInfo);
    CkProfileIdInfo* GetIdInfo() const { return m_pIdInfo; }
    int GetVersion() const { return m_nVersion; }

    // fileName null or empty: "ZilMenuK.ini". Nothing happens without a table. A missing or
    // empty file leaves the object unchanged; a file of another version sets the version
    // and reads nothing else. Returns 1 when the lists were read, else 0.
    int Read(QStringView fileName = {});
    // Writes the whole file (append 0 replaces it, non-zero appends in the file's own
    // encoding). 0 without a table or when the file cannot be written, else 1.
    int Write(QStringView fileName = {}, int append = 0);

    // ---- menus and submenus
    int GetMenuNum() const { return int(m_arrMenu.size()); }
    int GetMenuSubNum() const { return int(m_arrMenuSub.size()); }
    // The menu at a 0-based index; returns its number of items, 0 when the index is not
    // below the number of menus (a negative index also gives 0).
    int GetMenu(int index, int& id, QString& title, COLORREF& color, QList<UINT>& items) const;
    // The submenu with this identifier; its number of items, 0 when no submenu has it and
    // whenever no menu at all is stored.
    int GetMenuSub(int id, QString& title, COLORREF& color, QList<UINT>& items) const;
    // Replaces the menu with this identifier or appends one (an empty list stays empty); 1.
    int SetMenu(int id, QStringView title, COLORREF color, const QList<UINT>& items);
    // As SetMenu; an empty item list stores nothing and gives 0.
    int SetMenuSub(int id, QStringView title, COLORREF color, const QList<UINT>& items);
    // Deletes all menus and submenus.
    void RemoveMenuAll();
    // Replaces this object's menus and submenus by copies of the other's (keys stay).
    void CopyMenu(const CkProfileMenuKey* other);

    // ---- keys
    int GetKeyNum() const { return int(m_arrKey.size()); }
    // Copies the first min(capacity, number of keys) keys; 0 when accel is null or the
    // capacity is below 1, else 1.
    int GetKey(ACCEL* accel, int capacity) const;
    // Deletes all keys, then copies count keys in order; 0 (no keys) when accel is null or
    // the count is below 1, else 1.
    int SetKey(const ACCEL* accel, int count);
    void RemoveKeyAll();

    // The default colour of a menu read without "MenuColor": menus 500..520 have their own,
    // every other identifier none.
    static COLORREF DefaultMenuColor(int id);

private:
    struct MenuRec {
        int id = 0;
        QString title;
        COLORREF color = kNoColor;
        QList<UINT> items;
    };
    void readMenus(CkPFile& file, QStringView sectionBase, QStringView countKey, bool sub,
                   QStringView subPrefix, QList<MenuRec>& out) const;
    void writeMenus(CkPFile& file, QStringView sectionBase, QStringView countKey,
                    const QList<MenuRec>& menus, QStringView subPrefix) const;
    static int setMenuIn(QList<MenuRec>& list, int id, QStringView title, COLORREF color,
                         const QList<UINT>& items);

    CkProfileIdInfo* m_pIdInfo = nullptr;
    int m_nVersion = 0;
    QList<ACCEL> m_arrKey;
    QList<MenuRec> m_arrMenu;
    QList<MenuRec> m_arrMenuSub;
};
