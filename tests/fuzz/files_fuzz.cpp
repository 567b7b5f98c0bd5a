// libFuzzer target: any bytes as the text of a file, decoded directly and loaded from a file
// written with them. The decoded text holds no zero byte and no CR, decoding it again changes
// nothing (so it was taken as UTF-8), and loading agrees with decoding up to the capacity.
// Built with -DVOZEDU_FUZZ=ON (clang); run as build-san/tests/files_fuzz -max_total_time=60.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Small enough that both sides of the capacity are reached.
constexpr std::size_t kCapacity = 64;

using vozedu::fuzz::Check;

vozedu::fuzz::ScratchFile file("vozedu-files-fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vozedu::platform;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = DecodeText(bytes);
    Check(text.find('\0') == std::string::npos);
    Check(text.find('\r') == std::string::npos);
    if (text.rfind("\xEF\xBB\xBF", 0) != 0) Check(DecodeText(text) == text);

    const std::string& name = file.Write(data, size);
    Check(FileExists(name));
    try {
        Check(LoadTextFile(name, kCapacity) == text);
        Check(CharacterCount(text) <= kCapacity);
    } catch (const std::runtime_error& e) {
        Check(std::string_view(e.what()) == "Text exceeds memo capacity");
        Check(CharacterCount(text) > kCapacity);
    }

    // The name matching on the two halves of the input, for what it does with any bytes.
    MatchesWildcard(bytes.substr(0, size / 2), bytes.substr(size / 2));
    return 0;
}
