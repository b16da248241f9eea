#pragma once
// Adaptive numerical integration of a real function over an interval (lengths of ellipses,
// areas and moments of curved pieces).

// An integrand: the value at t, with the caller's data.
using tyINTEGRAND = double (*)(double t, void* data);

// The integral of f(t, data) over t from a to b to the tolerance tol, by the 9-point
// Newton-Cotes rule refined by bisection (left half first); a piece is taken when its halves
// agree with it and 8-point Gauss rules on the halves agree with them (grid rules alone agree
// falsely on integrands that oscillate in step with the grid). a = b gives 0, b < a the negative
// of the integral from b to a; -1.0 without an integrand. The tolerance is never taken below
// a small fraction of the integral's own size, and refinement stops at a fixed depth and
// after a fixed number of rule applications, so every call ends promptly; the integrand is
// passed down the recursion, so the function keeps no state of its own. Failure (the rule
// applications ran out before the halves agreed, or a value was not finite) gives NaN.
double _kCalcIntegral(double a, double b, double tol, tyINTEGRAND f, void* data);
