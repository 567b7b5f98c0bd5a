#pragma once
// Writing a whole file so that readers see either the old file or the new one, never a part.

#include <string>
#include <string_view>

namespace vozedu::platform {

// Writes bytes to name. A symbolic link is followed, and what it names is written.
//
// A regular file, or no file yet, is written to a new file in the same folder, which is
// flushed to the disk and then renamed to the name, replacing the old file; the folder is
// flushed after. The new file keeps the old one's permissions, and its owner and group where
// the process may set them. Should the old file have other names (hard links), they keep the
// old content, and a line on standard error says so. While the new file is being written,
// SIGINT, SIGTERM, SIGHUP and SIGPIPE remove it before they end the process as they would have,
// and going past the size limit of the process (`ulimit -f`) is a write error. The handlers know
// one temporary file at a time: two threads must not replace files at once.
//
// Anything else that exists under the name, such as a device or a FIFO, is opened and written
// in place: replacing it would put a plain file where the system keeps a device.
//
// On any failure nothing is left behind, an earlier file stays as it was, and
// std::runtime_error "Cannot create file <name>: <the system's reason>" is raised.
void ReplaceFile(const std::string& name, std::string_view bytes);

} // namespace vozedu::platform
