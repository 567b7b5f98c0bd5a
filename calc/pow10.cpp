/*
 * Holds three tables of powers of ten and scales a value by 10^e using at most one entry from
 * each. The magnitude m of e is split as 512j + 32k + i, with i < 32, k < 16 and j < 10. So any
 * exponent below the limit takes at most three multiplications or divisions instead of a chain.
 * The factors are applied in a fixed order, low then middle then high, and that order fixes the
 * last bit of the result.
 */
#include "calc/pow10.h"

namespace vozedu {

// Each entry is the extended value nearest to the exact power, not a product of smaller
// entries: repeated rounding would drift in the last bits. A test recomputes them exactly.
const std::array<Extended, 32> Pow10Low = {
    Extended::FromBits(0x3FFF, 0x8000000000000000U), // 10^0
    Extended::FromBits(0x4002, 0xA000000000000000U), // 10^1
    Extended::FromBits(0x4005, 0xC800000000000000U), // 10^2
    Extended::FromBits(0x4008, 0xFA00000000000000U), // 10^3
    Extended::FromBits(0x400C, 0x9C40000000000000U), // 10^4
    Extended::FromBits(0x400F, 0xC350000000000000U), // 10^5
    Extended::FromBits(0x4012, 0xF424000000000000U), // 10^6
    Extended::FromBits(0x4016, 0x9896800000000000U), // 10^7
    Extended::FromBits(0x4019, 0xBEBC200000000000U), // 10^8
    Extended::FromBits(0x401C, 0xEE6B280000000000U), // 10^9
    Extended::FromBits(0x4020, 0x9502F90000000000U), // 10^10
    Extended::FromBits(0x4023, 0xBA43B74000000000U), // 10^11
    Extended::FromBits(0x4026, 0xE8D4A51000000000U), // 10^12
    Extended::FromBits(0x402A, 0x9184E72A00000000U), // 10^13
    Extended::FromBits(0x402D, 0xB5E620F480000000U), // 10^14
    Extended::FromBits(0x4030, 0xE35FA931A0000000U), // 10^15
    Extended::FromBits(0x4034, 0x8E1BC9BF04000000U), // 10^16
    Extended::FromBits(0x4037, 0xB1A2BC2EC5000000U), // 10^17
    Extended::FromBits(0x403A, 0xDE0B6B3A76400000U), // 10^18
    Extended::FromBits(0x403E, 0x8AC7230489E80000U), // 10^19
    Extended::FromBits(0x4041, 0xAD78EBC5AC620000U), // 10^20
    Extended::FromBits(0x4044, 0xD8D726B7177A8000U), // 10^21
    Extended::FromBits(0x4048, 0x878678326EAC9000U), // 10^22
    Extended::FromBits(0x404B, 0xA968163F0A57B400U), // 10^23
    Extended::FromBits(0x404E, 0xD3C21BCECCEDA100U), // 10^24
    Extended::FromBits(0x4052, 0x84595161401484A0U), // 10^25
    Extended::FromBits(0x4055, 0xA56FA5B99019A5C8U), // 10^26
    Extended::FromBits(0x4058, 0xCECB8F27F4200F3AU), // 10^27
    Extended::FromBits(0x405C, 0x813F3978F8940984U), // 10^28
    Extended::FromBits(0x405F, 0xA18F07D736B90BE5U), // 10^29
    Extended::FromBits(0x4062, 0xC9F2C9CD04674EDFU), // 10^30
    Extended::FromBits(0x4065, 0xFC6F7C4045812296U), // 10^31
};

// Index k is (m / 32) % 16, so its entries cover the multiples of 32 up to 480. Anything above
// that belongs to the high table.
const std::array<Extended, 16> Pow10Mid = {
    Extended(), // unused: a zero middle factor is skipped
    Extended::FromBits(0x4069, 0x9DC5ADA82B70B59EU), // 10^32
    Extended::FromBits(0x40D3, 0xC2781F49FFCFA6D5U), // 10^64
    Extended::FromBits(0x413D, 0xEFB3AB16C59B14A3U), // 10^96
    Extended::FromBits(0x41A8, 0x93BA47C980E98CE0U), // 10^128
    Extended::FromBits(0x4212, 0xB616A12B7FE617AAU), // 10^160
    Extended::FromBits(0x427C, 0xE070F78D3927556BU), // 10^192
    Extended::FromBits(0x42E7, 0x8A5296FFE33CC930U), // 10^224
    Extended::FromBits(0x4351, 0xAA7EEBFB9DF9DE8EU), // 10^256
    Extended::FromBits(0x43BB, 0xD226FC195C6A2F8CU), // 10^288
    Extended::FromBits(0x4426, 0x81842F29F2CCE376U), // 10^320
    Extended::FromBits(0x4490, 0x9FA42700DB900AD2U), // 10^352
    Extended::FromBits(0x44FA, 0xC4C5E310AEF8AA17U), // 10^384
    Extended::FromBits(0x4564, 0xF28A9C07E9B09C59U), // 10^416
    Extended::FromBits(0x45CF, 0x957A4AE1EBF7F3D4U), // 10^448
    Extended::FromBits(0x4639, 0xB83ED8DC0795A262U), // 10^480
};

// Index j is m / 512. Since m stays below kPow10ScaleLimit = 5120, j is at most 9, the last entry.
const std::array<Extended, 10> Pow10High = {
    Extended(), // unused: a zero high factor is skipped
    Extended::FromBits(0x46A3, 0xE319A0AEA60E91C7U), // 10^512
    Extended::FromBits(0x4D48, 0xC976758681750C17U), // 10^1024
    Extended::FromBits(0x53ED, 0xB2B8353B3993A7E4U), // 10^1536
    Extended::FromBits(0x5A92, 0x9E8B3B5DC53D5DE5U), // 10^2048
    Extended::FromBits(0x6137, 0x8CA554C020A1F0A6U), // 10^2560
    Extended::FromBits(0x67DB, 0xF9895D25D88B5A8BU), // 10^3072
    Extended::FromBits(0x6E80, 0xDD5DC8A2BF27F3F8U), // 10^3584
    Extended::FromBits(0x7525, 0xC46052028A20979BU), // 10^4096
    Extended::FromBits(0x7BCA, 0xAE3511626ED559F0U), // 10^4608
};

// Worked example: e = 1000 gives m = 1000, low index 1000 % 32 = 8, middle index 31 % 16 = 15 and
// high index 1. That is 10^8 * 10^480 * 10^512.
Extended ScalePow10(Extended v, int32_t e) {
    if (e == 0) return v;
    // This bound also keeps m / 512 within the high table. A zero v is returned as it is, sign and
    // all, and anything else becomes +Inf.
    if (e >= kPow10ScaleLimit) return v.IsZero() ? v : Extended::Infinity(false);
    // At or below -5120 the result is a zero whatever v was, without touching the tables.
    if (e <= -kPow10ScaleLimit) return Extended();
    const bool divide = e < 0;
    const int32_t m = divide ? -e : e;
    // Dividing by the positive power, rather than multiplying by a reciprocal, uses only the
    // stored nearest values. Each step then adds one rounding.
    auto apply = [&](Extended factor) { v = divide ? v / factor : v * factor; };
    // The low factor is applied even for index 0, where multiplying or dividing by 1 leaves v
    // exact.
    apply(Pow10Low[m % 32]);
    // A zero middle or high index skips its step, so the unused [0] entries are never read.
    if (const int32_t k = (m / 32) % 16; k != 0) apply(Pow10Mid[k]);
    if (const int32_t j = m / 512; j != 0) apply(Pow10High[j]);
    return v;
}

} // namespace vozedu
