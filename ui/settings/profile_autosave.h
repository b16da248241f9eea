#pragma once
// CkProfileAutoSave: the list of autosave working files in "ZilAsv.ini" of the style folder,
// section "AutoSave": "Count", the pairs "OrgName<i>" (backup key) / "TmpName<i>" (working
// file) and "LastSave", the current autosave sub-folder ("_ZilAsv_Temp01" .. "03").

#include "ui/settings/profile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class CkProfileAutoSave : public CkProfile {
public:
    CkProfileAutoSave();
    ~CkProfileAutoSave() override;

    // Empties both lists and reads the listed pairs (a pair with an empty member is skipped);
    // the number of pairs read. A stored count is bounded by the entries the section holds.
    int ReadList(QStringList& keys, QStringList& files);
    // Rewrites the section: "LastSave" kept, "Count" = the shorter list's size, the pairs in
    // list order. 1, or 0 when the write failed.
    int WriteList(const QStringList& keys, const QStringList& files);
    // Appends a pair to the stored list; 0 when either text is null.
    int AddItem(QStringView key, QStringView file);
    // Removes the first pair whose file equals the name without regard to case; 0 when none
    // does or the name is null.
    int DelItem(QStringView file);
    // Removes pair index; 0 when out of range.
    int DelItem(int index);
    // Removes the whole section, "LastSave" included.
    void DelAll();

    // "LastSave", "_ZilAsv_Temp01" when missing.
    QString ReadLastSave();
    void WriteLastSave(QStringView name);
    // The next sub-folder: the number in the last two characters of "LastSave" (1 when it
    // is empty) advances 1 -> 2 -> 3 -> 1, any other number stays. With flag 0 the result is
    // stored as "LastSave", with 1 it is only returned.
    QString IncLastSave(int flag);

    // The sub-folder name of a number ("_ZilAsv_Temp" and two digits).
    static QString SubFolderName(int n);
};
