// Fuzz target of the image library's JPEG reader.

#include "tests/fuzz/fuzz_image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImageFile(data, size, kQnFileJPEG, 0);
}
