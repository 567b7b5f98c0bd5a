// Version data through the system's version library, and the executable's path.

#include "platform/version_info.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include <windows.h>

#include "platform/version_keys.h"

namespace vozedu::platform {

// The system's version library speaks UTF-16; the block handed out holds its data behind a
// small head, followed by room for the UTF-8 copies of the texts looked up:
//   u32 bytes of system data, u32 bytes of room used, system data, room (twice the data).
// UTF-8 takes at most 3 bytes where UTF-16 takes 2, so the room never runs short.

namespace {

struct BlockHead {
    std::uint32_t dataBytes;
    std::uint32_t roomUsed;
};

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            n);
    }
    return wide;
}

std::string Narrow(const wchar_t* wide, std::size_t count) {
    if (count == 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(count), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(count), utf8.data(), n, nullptr,
                            nullptr);
    }
    return utf8;
}

} // namespace

std::string ExecutablePath() {
    // Grow the buffer until the path fits, so that a path beyond 260 characters stays whole.
    std::vector<wchar_t> buffer(260);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(),
                                           static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        if (n < buffer.size()) return Narrow(buffer.data(), n);
        if (buffer.size() >= 0x10000) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::uint32_t VersionInfoSize(const std::string& fileName) {
    DWORD handle = 0;
    const DWORD data = GetFileVersionInfoSizeW(Widen(fileName).c_str(), &handle);
    if (data == 0 || data > 0x10000000) return 0;
    return static_cast<std::uint32_t>(sizeof(BlockHead) + 3 * static_cast<std::uint64_t>(data));
}

bool VersionInfoData(const std::string& fileName, std::uint32_t length, void* block) {
    if (length <= sizeof(BlockHead)) return false;
    const std::wstring name = Widen(fileName);
    DWORD handle = 0;
    const DWORD available = GetFileVersionInfoSizeW(name.c_str(), &handle);
    // A third of the block beyond the head is for the system's data, the rest is room.
    const DWORD data = std::min<DWORD>(available, (length - sizeof(BlockHead)) / 3);
    if (data == 0) return false;
    std::vector<unsigned char> copy(data);
    if (!GetFileVersionInfoW(name.c_str(), 0, data, copy.data())) return false;
    auto* bytes = static_cast<unsigned char*>(block);
    const BlockHead head{data, 0};
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof head, copy.data(), data);
    return true;
}

bool VersionQueryValue(void* block, std::uint32_t blockLength, const std::string& path,
                       const char** value, std::uint32_t* length) {
    *value = nullptr;
    *length = 0;
    if (blockLength <= sizeof(BlockHead)) return false;
    auto* bytes = static_cast<unsigned char*>(block);
    BlockHead head;
    std::memcpy(&head, bytes, sizeof head);
    if (head.dataBytes > blockLength - sizeof head ||
        head.roomUsed > blockLength - sizeof head - head.dataBytes) {
        return false;
    }
    void* found = nullptr;
    UINT foundLength = 0;
    if (!VerQueryValueW(bytes + sizeof head, Widen(path).c_str(), &found, &foundLength) ||
        found == nullptr) {
        return false;
    }
    const std::vector<std::string_view> parts = PathParts(path);
    const bool isText = !parts.empty() && EqualsIgnoringAsciiCase(parts[0], "StringFileInfo");
    if (!isText) {
        *value = static_cast<const char*>(found);
        *length = foundLength;
        return true;
    }
    const auto* wide = static_cast<const wchar_t*>(found);
    std::size_t count = 0;
    while (count < foundLength && wide[count] != L'\0') {
        ++count;
    }
    const std::string utf8 = Narrow(wide, count);
    const std::uint32_t roomStart = sizeof head + head.dataBytes + head.roomUsed;
    if (utf8.size() + 1 > blockLength - roomStart) return false;
    char* out = reinterpret_cast<char*>(bytes + roomStart);
    std::memcpy(out, utf8.c_str(), utf8.size() + 1);
    head.roomUsed += static_cast<std::uint32_t>(utf8.size() + 1);
    std::memcpy(bytes, &head, sizeof head);
    *value = out;
    *length = static_cast<std::uint32_t>(utf8.size() + 1);
    return true;
}

} // namespace vozedu::platform
