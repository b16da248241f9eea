#pragma once
// Symbols the image library exports.

#define TVAN_IMAGE_EXPORT __attribute__((visibility("default")))
