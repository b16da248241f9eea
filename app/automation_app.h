#pragma once
// "TvaneLt.Application": the automation object through which a client drives the running
// program as a whole — the main window, the documents, the open options, message boxes, the
// texts of automation-started commands, printer defaults, file attributes and properties
// without opening, and plane-geometry constructions. Members run on the UI thread.

#include "platform/pdispatch.h"

class CDUdavUdaAppObj : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    // Locks the application while the object lives.
    CDUdavUdaAppObj();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

protected:
    ~CDUdavUdaAppObj() override;
};

// The application lock of live automation objects. The last unlock of a program that the user
// does not control (started for automation, or closed by the user while clients held objects)
// and whose main window is hidden closes the main window, which ends the program.
void duOleLockApp();
void duOleUnlockApp();
int duOleLockCount();
// Whether the user controls the program's life: FALSE once the user closed the main window
// while clients held objects; TRUE again when the window is shown.
void duOleSetUserCtrl(BOOL user);
// Ends a program the user does not control when no client holds any object (the last object
// of the last client released, or the client gone from the bus).
void duOleCheckEnd();
