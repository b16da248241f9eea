#pragma once
// Boxes for exceptions caught where a command or a save ends, so that none goes on into the
// event loop.

#include <QString>

#include <exception>

namespace tvapp {

// The system's error number an exception carries: the file error's, ENOMEM for memory that
// ran out, the code of a system error (EAGAIN when no thread could start); 0 for others.
int caughtOsError(std::exception_ptr e);
// The system's reason for the error number it carries, else the exception's own text; empty
// when it has neither.
QString caughtReason(std::exception_ptr e);
// Memory or threads ran out.
bool caughtOutOfMemory(std::exception_ptr e);
// The box of an exception that ended a command: the memory box (2136) when memory or threads
// ran out, else a box with the system's reason or the exception's text.
void showCommandError(std::exception_ptr e);

// The box of a DXF write that failed (built in doc_save.cpp): the system's reason when the
// system reported an error, else the kind whose writer stopped the write.
void reportDxfFailure(const QString& target);
// One line of the conversion log for each kind the last DXF write left out, with its count.
void logDxfLeftOutKinds();

} // namespace tvapp
