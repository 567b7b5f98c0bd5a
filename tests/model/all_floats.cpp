// Every 32-bit float through the project's SingleToStr, against a writer of our own on the x87
// long double, and back through StrToSingle: how many patterns read back to themselves.
//
//   all_floats            every 4099th pattern (the default test, a second or two)
//   all_floats --all [B]  all 2^32 patterns (from block B of 2^24 on), on two threads
//
// Exit status 0 when both writers agree on every pattern tried; 77 (skipped) where long double
// is not the x87 format.

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calc/number_reading.h"
#include "calc/number_writing.h"

#if LDBL_MANT_DIG == 64

namespace {

struct Pow {
    uint64_t significand;
    int shift;
    long double Value() const { return std::ldexp(static_cast<long double>(significand), shift); }
};

// The extended values nearest 10^0 .. 10^31, and nearest 10^32: the only scale factors that a
// float's magnitude (below 10^39) can ask for. Computed once with exact rationals.
constexpr Pow kLowBits[32] = {{0x8000000000000000ULL, -63}, {0xA000000000000000ULL, -60}, {0xC800000000000000ULL, -57}, {0xFA00000000000000ULL, -54}, {0x9C40000000000000ULL, -50}, {0xC350000000000000ULL, -47}, {0xF424000000000000ULL, -44}, {0x9896800000000000ULL, -40}, {0xBEBC200000000000ULL, -37}, {0xEE6B280000000000ULL, -34}, {0x9502F90000000000ULL, -30}, {0xBA43B74000000000ULL, -27}, {0xE8D4A51000000000ULL, -24}, {0x9184E72A00000000ULL, -20}, {0xB5E620F480000000ULL, -17}, {0xE35FA931A0000000ULL, -14}, {0x8E1BC9BF04000000ULL, -10}, {0xB1A2BC2EC5000000ULL, -7}, {0xDE0B6B3A76400000ULL, -4}, {0x8AC7230489E80000ULL, 0}, {0xAD78EBC5AC620000ULL, 3}, {0xD8D726B7177A8000ULL, 6}, {0x878678326EAC9000ULL, 10}, {0xA968163F0A57B400ULL, 13}, {0xD3C21BCECCEDA100ULL, 16}, {0x84595161401484A0ULL, 20}, {0xA56FA5B99019A5C8ULL, 23}, {0xCECB8F27F4200F3AULL, 26}, {0x813F3978F8940984ULL, 30}, {0xA18F07D736B90BE5ULL, 33}, {0xC9F2C9CD04674EDFULL, 36}, {0xFC6F7C4045812296ULL, 39}};
constexpr Pow kMidBits = {0x9DC5ADA82B70B59EULL, 43};

struct Tables {
    long double low[32];
    long double mid;
    Tables() {
        for (int i = 0; i < 32; ++i) low[i] = kLowBits[i].Value();
        mid = kMidBits.Value();
    }
};
const Tables kPow;

std::string Digits19(long double a) {
    // round(a * 10^17), ties to even, in the default rounding mode of the unit
    long long v = std::llrint(a * 1e17L);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%019lld", v);
    return buf;
}

std::string ReferenceSingleToStr(float f) {
    if (std::isnan(f)) return "Nan";
    const bool neg = std::signbit(f);
    if (std::isinf(f)) return neg ? "-Inf" : "+Inf";
    long double a = std::fabs(static_cast<long double>(f));
    int q = 0;
    if (!(a < 10)) {
        for (;;) {
            const int e = std::ilogb(a);
            const int k = static_cast<int>(std::floor(e * 19728.0 / 65536.0));
            if (k == 0) break;
            q += k;
            a /= kPow.low[k % 32];
            if (k / 32 % 16 != 0) a /= kPow.mid;
        }
    }
    const std::string c = Digits19(a); // c0 .. c18
    std::string out = neg ? "-" : "";
    if (q > 35) {
        // 18 mantissa digits; a leading "1" pushes the last one out, unrounded
        const bool lead = c[0] != '0';
        const std::string m = lead ? c.substr(0, 18) : c.substr(1, 18);
        const int ex = lead ? q + 1 : q;
        char e[16];
        std::snprintf(e, sizeof e, "%c%04d", ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
        return out + m[0] + "." + m.substr(1) + "E" + e;
    }
    // fixed: the digits are c0..c18 followed by zeros; q + 1 (or q + 2 after a leading 1)
    // integer digits, then 20 decimals, of which the trailing zeros and a bare point go
    std::string all = c + std::string(static_cast<size_t>(q) + 3, '0');
    size_t intDigits = static_cast<size_t>(q) + 1;
    size_t from = 1;
    if (all[0] != '0') {
        from = 0;
        ++intDigits;
    }
    std::string frac = all.substr(from + intDigits, 20);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += all.substr(from, intDigits);
    if (!frac.empty()) out += "." + frac;
    return out;
}

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t ToBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

struct Tally {
    uint64_t tried = 0, differ = 0, roundTrip = 0, readErrors = 0, writeErrors = 0;
};

std::mutex gPrintLock;

void Sweep(uint64_t first, uint64_t end, uint64_t step, Tally& t) {
    for (uint64_t p = first; p < end; p += step) {
        const uint32_t bits = static_cast<uint32_t>(p);
        const float f = FromBits(bits);
        ++t.tried;
        std::string text;
        try {
            text = vozedu::SingleToStr(f);
        } catch (const std::exception& e) {
            // the x87 unit itself refuses to load a signalling NaN with invalid unmasked
            if (++t.writeErrors <= 4) {
                std::lock_guard<std::mutex> lock(gPrintLock);
                std::printf("write error %08X: %s\n", bits, e.what());
            }
            continue;
        }
        if (text != ReferenceSingleToStr(f)) {
            if (++t.differ <= 10) {
                std::lock_guard<std::mutex> lock(gPrintLock);
                std::printf("differ %08X: project \"%s\", reference \"%s\"\n", bits, text.c_str(),
                            ReferenceSingleToStr(f).c_str());
            }
        }
        try {
            if (ToBits(vozedu::StrToSingle(text)) == bits) ++t.roundTrip;
        } catch (const std::exception& e) {
            if (++t.readErrors <= 10) {
                std::lock_guard<std::mutex> lock(gPrintLock);
                std::printf("read error %08X \"%s\": %s\n", bits, text.c_str(), e.what());
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // --all [FIRST]: every pattern, in blocks of 2^24 handed out in order from block FIRST
    // (0..255), so that an interrupted sweep can be taken up again; one line per block.
    const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const uint64_t stride = all ? 1 : 4099;
    const uint64_t block = uint64_t{1} << 24;
    const unsigned firstBlock = all && argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<unsigned> next{firstBlock};
    Tally sum;
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&] {
            for (unsigned b; (b = next.fetch_add(1)) < 256;) {
                Tally t;
                const uint64_t from = b * block;
                Sweep((from + stride - 1) / stride * stride, from + block, stride, t);
                std::lock_guard<std::mutex> lock(gPrintLock);
                sum.tried += t.tried;
                sum.differ += t.differ;
                sum.roundTrip += t.roundTrip;
                sum.readErrors += t.readErrors;
                sum.writeErrors += t.writeErrors;
                if (all) {
                    std::printf("block %02X: patterns %llu, differ %llu, read back %llu, read errors "
                                "%llu, write errors %llu, %.0f s\n", b,
                                static_cast<unsigned long long>(t.tried),
                                static_cast<unsigned long long>(t.differ),
                                static_cast<unsigned long long>(t.roundTrip),
                                static_cast<unsigned long long>(t.readErrors),
                                static_cast<unsigned long long>(t.writeErrors),
                                std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                              start).count());
                    std::fflush(stdout);
                }
            }
        });
    }
    for (auto& t : workers) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("patterns %llu, writers differ %llu, read back to themselves %llu, "
                "read errors %llu, write errors %llu, %.1f s\n",
                static_cast<unsigned long long>(sum.tried),
                static_cast<unsigned long long>(sum.differ),
                static_cast<unsigned long long>(sum.roundTrip),
                static_cast<unsigned long long>(sum.readErrors),
                static_cast<unsigned long long>(sum.writeErrors), seconds);
    return sum.differ == 0 && sum.readErrors == 0 ? 0 : 1;
}

#else

// The reference writer leans on the x87 extended format of long double.
int main() {
    std::puts("skipped: long double is not the x87 extended format here");
    return 77;
}

#endif
