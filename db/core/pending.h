#pragma once
// Failure results of operations whose implementation belongs to a part of the library that
// is not built yet (each is listed in docs/PENDING.md). Readers and tests return 0; writers,
// which have no result, raise the file layer's exception so that the file boundary reports
// the failure instead of leaving an incomplete record behind.

// Raises CFileException(genericException).
[[noreturn]] void zlPendingWriteFailure();
