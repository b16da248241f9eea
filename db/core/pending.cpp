/*
 * Raises the file layer's generic exception and never returns normally.
 */
#include "db/core/pending.h"

#include "platform/file.h"

void zlPendingWriteFailure() { throw CFileException(CFileException::genericException); }
