#pragma once
// Helpers shared by the fuzz targets: a private temporary home per process, input files in it,
// and checks whose failure the fuzzer reports as a crash.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace tvfuzz {

// The process's temporary folder, made once under /tmp ($TVAN_FUZZ_TMP when set) and removed
// at exit. HOME, TMPDIR and the XDG folders point into it from the first call on.
const QString& tempHome();

// Writes the bytes to a file of the temporary folder; returns its full path.
QString writeInput(const QString& name, const uint8_t* data, size_t size);

// Reports a broken expectation and aborts.
[[noreturn]] void fail(const char* what, const char* file, int line);

} // namespace tvfuzz

// Aborts the run when the condition does not hold.
#define TVFUZZ_CHECK(cond)                                                                                 \
    do {                                                                                                   \
        if (!(cond)) ::tvfuzz::fail(#cond, __FILE__, __LINE__);                                            \
    } while (0)
