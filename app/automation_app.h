#pragma once
// "TvaneLt.Application": the automation object through which a client drives the running
// program as a whole — the main window, the documents, the open options, message boxes, the
// texts of automation-started commands, printer defaults, file attributes and properties
// without opening, and plane-geometry constructions. Members run on the UI thread.

#include "platform/msgbox.h"
#include "platform/pdispatch.h"

#include <QString>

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
// The text of the last member that failed with an automation error (taken once); the bus
// sends it with the error.
QString duTakeAutomationError();
void duSetAutomationError(const QString& text);

// Whether the program runs for automation out of the user's sight: started for automation (or
// left to its clients by the user) with its main window hidden.
bool duRunsHidden();

// The message boxes of one member call: each is recorded; in a program running hidden none is
// shown (its text goes to the error output) and the box answers its failure (Cancel, No,
// Abort, else its only button), so that no call waits on a box nobody can see.
class DuBoxWatch {
public:
    DuBoxWatch();
    ~DuBoxWatch();
    DuBoxWatch(const DuBoxWatch&) = delete;
    DuBoxWatch& operator=(const DuBoxWatch&) = delete;
    // The texts of the call's boxes, one after the other; empty when there was none.
    const QString& texts() const { return m_texts; }

private:
    plat::MessageBoxHandler m_previous;
    QString m_texts;
};

// Ends a program the user does not control when no client holds any object (the last object
// of the last client released, or the client gone from the bus).
void duOleCheckEnd();
