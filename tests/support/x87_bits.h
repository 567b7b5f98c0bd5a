#pragma once
// The x87 unit's long double and Extended share one encoding: 64-bit significand, then the
// 16-bit sign and exponent. Tests and benchmarks move values between the two through it.

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "calc/extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && LDBL_MANT_DIG == 64
#define VOZEDU_HAVE_X87 1
#else
#define VOZEDU_HAVE_X87 0
#endif

#if VOZEDU_HAVE_X87
namespace vozedu::x87 {

inline long double ToLong(Extended x) {
    unsigned char raw[sizeof(long double)] = {};
    const uint64_t sig = x.Significand();
    const uint16_t se = x.SignExponent();
    std::memcpy(raw, &sig, 8);
    std::memcpy(raw + 8, &se, 2);
    long double v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

inline Extended FromLong(long double v) {
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &v, sizeof v);
    uint64_t sig;
    uint16_t se;
    std::memcpy(&sig, raw, 8);
    std::memcpy(&se, raw + 8, 2);
    return Extended::FromBits(se, sig);
}

} // namespace vozedu::x87
#endif
