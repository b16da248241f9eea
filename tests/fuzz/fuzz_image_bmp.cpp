// Fuzz target of the image library's BMP readers (colour and one-bit).

#include "tests/fuzz/fuzz_image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzImageFile(data, size, kQnFileBMP, 0);
    return fuzzImageFile(data, size, kQnFileBMP, 1);
}
