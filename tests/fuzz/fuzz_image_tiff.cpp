// Fuzz target of the image library's TIFF readers (colour and one-bit) over the file stream.

#include "tests/fuzz/fuzz_image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzImageFile(data, size, kQnFileTIFF, 0);
    return fuzzImageFile(data, size, kQnFileTIFF, 1);
}
