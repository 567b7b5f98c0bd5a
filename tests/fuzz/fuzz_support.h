#pragma once
// What the fuzz targets share: a failed property ends the run as a crash, which libFuzzer keeps
// as an input to reproduce; and a file of the process's own for the code that reads files.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vozedu::fuzz {

inline void Check(bool holds) {
    if (!holds) std::abort();
}

// Each input is written to it; removed when the process ends (libFuzzer ends through exit, also
// at -max_total_time).
class ScratchFile {
public:
    explicit ScratchFile(const std::string& stem)
        : name_((std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid())))
                    .string()) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(name_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Writes the bytes as the file's whole content and gives its name.
    const std::string& Write(const void* data, std::size_t size) {
        std::ofstream(name_, std::ios::binary | std::ios::trunc)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return name_;
    }

private:
    std::string name_;
};

} // namespace vozedu::fuzz
