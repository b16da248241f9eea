#pragma once
// CkProfileCustTbar: the customised toolbars (button size, the user's toolbars and pop-up
// bars, the ordered buttons of every bar), stored by name in "ZilTInf.ini" of the style
// folder or in a file the caller names, read and written as a whole through CkPFile. It
// also stamps and checks the version of "ZilTStat.ini", the bars' docking-state file.

#include "platform/win_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class CkAppProfile;
class CkPFile;
class CkProfileIdInfo;

class CkProfileCustTbar {
public:
    static constexpr int kVersion = 20090201;
    // Bar identifiers: built-in toolbars 1-6 and 13, user toolbars 20-99, built-in pop-up
    // bars 101-118, user pop-up bars 120-199.
    static constexpr UINT kUserBarFirst = 20, kUserBarLast = 99;
    static constexpr UINT kPopupFirst = 101;
    static constexpr UINT kUserPopupFirst = 120, kUserPopupLast = 199;
    // A button that stands for another bar: that bar's identifier in bits 24-31 and this bit.
    static constexpr DWORD kBarButtonStyle = 0x40;
    static constexpr int kBarShift = 24;

    // Empty lists, version 20090201, button size 0, not changed, no table.
    CkProfileCustTbar();
    virtual ~CkProfileCustTbar();
    CkProfileCustTbar(const CkProfileCustTbar&) = delete;
    CkProfileCustTbar& operator=(const CkProfileCustTbar&) = delete;

    // Stores the table (not owned); reads nothing.
    void SetIdInfo(CkProfileIdInfo* idInfo) { m_pIdInfo = idInfo; }
    int GetVersion() const { return m_nVersion; }
    int GetChangeState() const { return m_bChanged; }
    void SetChangeState(int changed) { m_bChanged = changed; }

    // fileName null or empty: "ZilTInf.ini". Nothing happens without a table or when the
    // file cannot be loaded; a file of another version is read only with force.
    // Returns 1 when the lists were read, else 0.
    int Read(QStringView fileName = {}, int force = 0);
    // The user toolbars and the buttons of every bar but the pop-up bars.
    int ReadUsrTBar(QStringView fileName = {}, int force = 0);
    // The user pop-up bars and their buttons.
    int ReadUsrPopup(QStringView fileName = {}, int force = 0);
    // Writes everything when changed or forced (and clears the changed mark); append 0
    // replaces the file, non-zero appends. 0 without a table, when nothing is to be written
    // or when the file cannot be written, else 1.
    int Write(QStringView fileName = {}, int force = 0, int append = 0);

    // "BigSize" of "ZilTInf.ini" (default 0), stored and returned; 0 when it cannot be loaded.
    int ReadButtonSize();
    int GetButtonSize() const { return m_nButtonSize; }
    // A different value marks the object changed.
    void SetButtonSize(int size);

    // The user toolbar (popups 0) or pop-up (non-zero) lists; returns their count.
    int GetUserBarInfo(int popups, QList<UINT>& ids, QStringList& names) const;
    // Replaces the lists unless they are equal (names compared with case), then marks the
    // object changed; returns the count.
    int SetUserBarInfo(int popups, const QList<UINT>& ids, const QStringList& names);

    // Copies the bar's buttons into the arrays given (each may be null); the number of
    // buttons, 0 when the bar has no record.
    int GetTbarButtonInf(int barId, QList<UINT>* commands, QList<DWORD>* styles, QList<UINT>* images) const;
    // Replaces (or appends) the bar's record unless the commands, the styles' top bytes and
    // every non-zero given image are equal; marks the object changed when it replaces.
    // styles and images may be shorter than commands (missing: 0). Returns the count.
    int SetTbarButtonInf(int barId, const QList<UINT>& commands, const QList<DWORD>& styles,
                         const QList<UINT>& images);
    // Delete the records of all user toolbars / user pop-up bars and empty their lists.
    void RemoveAllUserTBar();
    void RemoveAllUserPopup();

    // The section of the docking state: "ToolBar".
    static QString GetCurSection();
    // Points the dock-state file at the style folder + "ZilTStat.ini" and remembers the
    // application profile. write: stamps the version there and returns 1; read: 1 only when
    // the file's version is 20090201, else ends the use and returns 0.
    int BeginTbarDockInf(int write);
    void EndTbarDockInf();
    QString GetDockStateFile() const { return m_strDockStateFile; }
    CkAppProfile* GetDockApp() const { return m_pApp; }

private:
    struct ButtonList {
        int barId = 0;
        QList<UINT> commands;
        QList<DWORD> styles;
        QList<UINT> images;
    };
    enum class Scope { All, UserBars, UserPopups };
    int read(QStringView fileName, int force, Scope scope);
    bool readHead(CkPFile& file, int force);
    void readUserList(CkPFile& file, QStringView kind, QList<UINT>& ids, QStringList& names);
    int nameToId(QStringView name) const;
    QString barName(UINT id) const;
    void linkBarButtons();
    int findList(int barId) const;

    CkAppProfile* m_pApp = nullptr;
    QString m_strDockStateFile;
    int m_bChanged = 0;
    CkProfileIdInfo* m_pIdInfo = nullptr;
    int m_nVersion = kVersion;
    int m_nButtonSize = 0;
    QList<UINT> m_arrUsrTbarId;
    QStringList m_arrUsrTbarName;
    QList<UINT> m_arrUsrPopupId;
    QStringList m_arrUsrPopupName;
    QList<ButtonList> m_arrButtons;
};
