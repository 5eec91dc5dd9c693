// What Microsoft's math.h gives and Wine's lacks:
// - long double functions: long double is double in Microsoft's ABI, so each is its double
//   function (inline, as most are in Microsoft's header);
// - a few exports of the C runtime Wine does not declare, and float_t/double_t;
// - in C++, the classification functions of C99 as overloads and templates (Wine has macros
//   only), which the standard library's <cmath> takes into namespace std.
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif
// C99's evaluation types for float and double arithmetic, here exactly float and double, so code
// that computes in float_t or double_t gets no extra width.
typedef float float_t;
typedef double double_t;
_ACRTIMP double __cdecl erfc(double x);
_ACRTIMP float __cdecl erfcf(float x);
_ACRTIMP double __cdecl fma(double x, double y, double z);
_ACRTIMP float __cdecl fmaf(float x, float y, float z);
_ACRTIMP double __cdecl nan(const char* tag);
_ACRTIMP float __cdecl nanf(const char* tag);
// The direction argument is long double, which in this ABI holds no more than a double, so
// nexttoward here steps exactly as nextafter would.
_ACRTIMP double __cdecl nexttoward(double x, long double y);
_ACRTIMP float __cdecl nexttowardf(float x, long double y);

// Each expansion defines the long double form under the name with an l added, e.g.
// QRN_LONG_DOUBLE_1(cos) gives cosl(x), which returns cos((double)x). Since both types have the
// same width, the casts lose nothing. Static inline gives each translation unit its own copy, so
// no such export is needed from the runtime.
#define QRN_LONG_DOUBLE_1(name)                                                                   \
    static __inline long double __cdecl name##l(long double x) { return name((double)x); }
#define QRN_LONG_DOUBLE_2(name)                                                                   \
    static __inline long double __cdecl name##l(long double x, long double y) {                   \
        return name((double)x, (double)y);                                                        \
    }
// erfc is in this list, and its declaration above lets erfcl's body call it.
QRN_LONG_DOUBLE_1(acos) QRN_LONG_DOUBLE_1(acosh) QRN_LONG_DOUBLE_1(asin) QRN_LONG_DOUBLE_1(asinh)
QRN_LONG_DOUBLE_1(atan) QRN_LONG_DOUBLE_1(atanh) QRN_LONG_DOUBLE_1(cbrt) QRN_LONG_DOUBLE_1(ceil)
QRN_LONG_DOUBLE_1(cos) QRN_LONG_DOUBLE_1(cosh) QRN_LONG_DOUBLE_1(erf) QRN_LONG_DOUBLE_1(erfc)
QRN_LONG_DOUBLE_1(exp) QRN_LONG_DOUBLE_1(exp2) QRN_LONG_DOUBLE_1(expm1) QRN_LONG_DOUBLE_1(fabs)
QRN_LONG_DOUBLE_1(floor) QRN_LONG_DOUBLE_1(lgamma) QRN_LONG_DOUBLE_1(log) QRN_LONG_DOUBLE_1(log10)
QRN_LONG_DOUBLE_1(log1p) QRN_LONG_DOUBLE_1(log2) QRN_LONG_DOUBLE_1(logb) QRN_LONG_DOUBLE_1(nearbyint)
QRN_LONG_DOUBLE_1(rint) QRN_LONG_DOUBLE_1(round) QRN_LONG_DOUBLE_1(sin) QRN_LONG_DOUBLE_1(sinh)
QRN_LONG_DOUBLE_1(sqrt) QRN_LONG_DOUBLE_1(tan) QRN_LONG_DOUBLE_1(tanh) QRN_LONG_DOUBLE_1(tgamma)
QRN_LONG_DOUBLE_1(trunc)
QRN_LONG_DOUBLE_2(atan2) QRN_LONG_DOUBLE_2(copysign) QRN_LONG_DOUBLE_2(fdim) QRN_LONG_DOUBLE_2(fmax)
QRN_LONG_DOUBLE_2(fmin) QRN_LONG_DOUBLE_2(fmod) QRN_LONG_DOUBLE_2(hypot) QRN_LONG_DOUBLE_2(nextafter)
QRN_LONG_DOUBLE_2(pow) QRN_LONG_DOUBLE_2(remainder)
#undef QRN_LONG_DOUBLE_1
#undef QRN_LONG_DOUBLE_2
static __inline long double __cdecl fmal(long double x, long double y, long double z) {
    // fmal does not go through the one-argument or two-argument macros because it takes three
    // arguments.
    return fma((double)x, (double)y, (double)z);
}
// The exponent pointer is passed on unchanged, since only the floating argument differs in type.
static __inline long double __cdecl frexpl(long double x, int* exponent) { return frexp((double)x, exponent); }
static __inline int __cdecl ilogbl(long double x) { return ilogb((double)x); }
static __inline long double __cdecl ldexpl(long double x, int exponent) { return ldexp((double)x, exponent); }
static __inline long long __cdecl llrintl(long double x) { return llrint((double)x); }
static __inline long long __cdecl llroundl(long double x) { return llround((double)x); }
static __inline long __cdecl lrintl(long double x) { return lrint((double)x); }
static __inline long __cdecl lroundl(long double x) { return lround((double)x); }
// modf stores through a double*, and whole points at long double, a distinct type even at the same
// width. The whole part therefore lands in a double temporary and is copied out afterwards.
static __inline long double __cdecl modfl(long double x, long double* whole) {
    double part;
    const double fraction = modf((double)x, &part);
    *whole = part;
    return fraction;
}
static __inline long double __cdecl nanl(const char* tag) { return nan(tag); }
// With both arguments already double-wide, stepping toward y is exactly nextafter.
static __inline long double __cdecl nexttowardl(long double x, long double y) { return nextafter((double)x, (double)y); }
static __inline long double __cdecl remquol(long double x, long double y, int* quotient) {
    return remquo((double)x, (double)y, quotient);
}
static __inline long double __cdecl scalblnl(long double x, long exponent) { return scalbln((double)x, exponent); }
static __inline long double __cdecl scalbnl(long double x, int exponent) { return scalbn((double)x, exponent); }
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#undef fpclassify
#undef signbit
#undef isfinite
#undef isinf
#undef isnan
#undef isnormal
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered

extern "C++" {
// The runtime's classifiers return the FP_ codes; float keeps its own routine, while long double
// goes through double without loss.
inline int fpclassify(float x) noexcept { return _fdclass(x); }
inline int fpclassify(double x) noexcept { return _dclass(x); }
inline int fpclassify(long double x) noexcept { return _dclass(static_cast<double>(x)); }
// The template takes any other argument type, integers included, and classifies it as a double:
// fpclassify(0) classifies 0.0, which is zero.
template <class T>
inline int fpclassify(T x) noexcept { return _dclass(static_cast<double>(x)); }

// The C99 macros were removed above so that these names can be real overloads that <cmath> brings
// into std. For a type with no exact overload, e.g. isnan(3), the template converts to double and
// asks __builtin_isnan(3.0), which is false.
#define QRN_CLASSIFY(name, builtin)                                                       \
    inline bool name(float x) noexcept { return builtin(x); }                            \
    inline bool name(double x) noexcept { return builtin(x); }                           \
    inline bool name(long double x) noexcept { return builtin(x); }                      \
    template <class T>                                                                    \
    inline bool name(T x) noexcept { return builtin(static_cast<double>(x)); }
// signbit is a classification here too: it tells whether the sign bit is set, so signbit(-0.0) is
// true although -0.0 == 0.0.
QRN_CLASSIFY(isfinite, __builtin_isfinite)
QRN_CLASSIFY(isinf, __builtin_isinf)
QRN_CLASSIFY(isnan, __builtin_isnan)
QRN_CLASSIFY(isnormal, __builtin_isnormal)
QRN_CLASSIFY(signbit, __builtin_signbit)
#undef QRN_CLASSIFY

#define QRN_COMPARE(name, builtin)                                                        \
    template <class T, class U>                                                           \
    inline bool name(T x, U y) noexcept {                                                 \
        return builtin(static_cast<long double>(x), static_cast<long double>(y));         \
    }
QRN_COMPARE(isgreater, __builtin_isgreater)
QRN_COMPARE(isgreaterequal, __builtin_isgreaterequal)
QRN_COMPARE(isless, __builtin_isless)
QRN_COMPARE(islessequal, __builtin_islessequal)
QRN_COMPARE(islessgreater, __builtin_islessgreater)
QRN_COMPARE(isunordered, __builtin_isunordered)
#undef QRN_COMPARE
}
#endif
