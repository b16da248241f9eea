#pragma once
// Plain point records of the drawing database: coordinates are doubles in drawing millimetres.

#include <cstdint>

// A 2D point or vector. A direction kept in it holds the cosine in x and the sine in y.
struct tagDVT2D {
    double x;
    double y;
};

// A point of a subdivided curve with the position number the subdividing code gives it.
struct tagDVT2DN {
    double x;
    double y;
    int32_t n;
};
