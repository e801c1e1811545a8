// Rounding and integer-division helpers shared by every calendar formula.
// The formulas were tuned with these exact rules (truncating div/mod, a Frac
// that is odd for non-positive arguments, ties-to-even rounding), so they must
// not be replaced by the "usual" library equivalents.
#pragma once

#include <cmath>

namespace qelvio::calendar {

// Greatest integer not above x.
inline long double Floor(long double x)
{
    return std::floor(x);
}

// Integer part, toward zero.
inline long double Trunc(long double x)
{
    return std::trunc(x);
}

// Nearest integer, ties to even (the default floating-point rounding mode).
inline long double Round(long double x)
{
    return std::nearbyint(x);
}

// x - Trunc(x) for x > 0 and x + Trunc(x) for x <= 0. For x <= 0 this differs
// from the fractional part by the even number 2*Trunc(x); it is only used inside
// angles, where whole turns do not matter, and keeping it preserves the last bits
// of every instant the series computes.
inline long double Frac(long double x)
{
    return x > 0 ? x - std::trunc(x) : x + std::trunc(x);
}

// Integer division and remainder truncating toward zero, as C++ already does;
// named so the formulas read like their definitions.
inline int Div(int a, int b)
{
    return a / b;
}

inline int Mod(int a, int b)
{
    return a % b;
}

} // namespace qelvio::calendar
