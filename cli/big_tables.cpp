// Tables of a megabyte and more in huge pages. A fit of a million points makes tables of 8 to
// 16 MB one after the other (the points, where they stand, the residuals, the drawing line), and
// in pages of 4 KB each is thousands of page faults: a third of such a run went to them. On
// Linux, where transparent huge pages are given on request, each such table is mapped on its
// own and asks for them; everything else is malloc's, as it would be without this file. The
// program's operator new and delete are replaced, so every container takes part unchanged.
// Not under AddressSanitizer, which must see every allocation itself.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOZEDU_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VOZEDU_ADDRESS_SANITIZER 1
#endif

#if defined(__linux__) && !defined(VOZEDU_ADDRESS_SANITIZER)

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kBigTable = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Before every block, how it was had: its own mapping, or malloc's when that is null. Sixteen
// bytes keep the alignment that malloc gives and operator new must.
struct alignas(16) Header {
    void* mapping;
    std::size_t length;
};

std::size_t RoundedUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// A huge page can only be had for a stretch of addresses aligned to its size: the mapping is
// made a huge page longer than needed, and what lies before the first aligned address and
// after the table is given back at once.
Header* MapBigTable(std::size_t size) {
    const std::size_t length = RoundedUp(size + sizeof(Header), kHugePage);
    void* map = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(map);
    char* const aligned = start + (RoundedUp(reinterpret_cast<std::uintptr_t>(start), kHugePage) -
                                   reinterpret_cast<std::uintptr_t>(start));
    if (aligned != start) munmap(start, static_cast<std::size_t>(aligned - start));
    munmap(aligned + length, static_cast<std::size_t>(start + kHugePage - aligned));
    madvise(aligned, length, MADV_HUGEPAGE);  // a hint: refused, the table has small pages
    return new (aligned) Header{aligned, length};
}

void* Allocate(std::size_t size) {
    if (size >= kBigTable)
        if (Header* header = MapBigTable(size)) return header + 1;
    void* block = std::malloc(size + sizeof(Header));
    return block ? new (block) Header{nullptr, 0} + 1 : nullptr;
}

void Free(void* p) noexcept {
    if (p == nullptr) return;
    Header* const header = static_cast<Header*>(p) - 1;
    if (header->mapping != nullptr) {
        munmap(header->mapping, header->length);
    } else {
        std::free(header);
    }
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }

#endif
