#pragma once
// The few 128-bit integer steps the extended arithmetic needs. GCC and Clang have a native
// 128-bit type; MSVC does not, so a portable form stands beside it and a test holds the two
// to the same results.

#include <bit>
#include <cstdint>

namespace vozedu::wide {

struct U128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

struct DivResult {
    uint64_t quotient = 0;
    uint64_t remainder = 0;
};

constexpr U128 MulPortable(uint64_t a, uint64_t b) noexcept {
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    // Each partial product is below 2^64 - 2^33 + 1, so the middle sum cannot overflow.
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

// (hi:lo) / d for hi < d, so that the quotient fits in 64 bits. Schoolbook division in base
// 2^32 with a normalised divisor: each estimated digit is at most two too large.
constexpr DivResult DivPortable(uint64_t hi, uint64_t lo, uint64_t d) noexcept {
    const int s = std::countl_zero(d);
    if (s != 0) {
        d <<= s;
        hi = (hi << s) | (lo >> (64 - s));
        lo <<= s;
    }
    const uint64_t dHi = d >> 32, dLo = d & 0xFFFFFFFFu;
    const uint64_t n1 = lo >> 32, n0 = lo & 0xFFFFFFFFu;

    uint64_t q1 = hi / dHi, r = hi - q1 * dHi;
    while (q1 >> 32 != 0 || q1 * dLo > ((r << 32) | n1)) {
        --q1;
        r += dHi;
        if (r >> 32 != 0) break;
    }
    const uint64_t mid = ((hi << 32) | n1) - q1 * d;

    uint64_t q0 = mid / dHi;
    r = mid - q0 * dHi;
    while (q0 >> 32 != 0 || q0 * dLo > ((r << 32) | n0)) {
        --q0;
        r += dHi;
        if (r >> 32 != 0) break;
    }
    const uint64_t rem = ((mid << 32) | n0) - q0 * d;
    return {(q1 << 32) | q0, rem >> s};
}

// VOZEDU_PORTABLE_WIDE forces the portable forms, so that they can be run here as MSVC runs them.
#if defined(__SIZEOF_INT128__) && !defined(VOZEDU_PORTABLE_WIDE)
__extension__ typedef unsigned __int128 Native;

inline U128 Mul(uint64_t a, uint64_t b) noexcept {
    const Native p = static_cast<Native>(a) * b;
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
}
inline DivResult Div(uint64_t hi, uint64_t lo, uint64_t d) noexcept {
#if defined(__x86_64__)
    // The compiler would call a general 128-by-128 division; with hi < d the quotient fits and
    // the processor's own 128-by-64 division cannot fault.
    uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
    return {q, r};
#else
    const Native n = (static_cast<Native>(hi) << 64) | lo;
    return {static_cast<uint64_t>(n / d), static_cast<uint64_t>(n % d)};
#endif
}
#else
inline U128 Mul(uint64_t a, uint64_t b) noexcept { return MulPortable(a, b); }
inline DivResult Div(uint64_t hi, uint64_t lo, uint64_t d) noexcept {
    return DivPortable(hi, lo, d);
}
#endif

} // namespace vozedu::wide
