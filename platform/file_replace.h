#pragma once
// Writing a whole file so that readers see either the old file or the new one, never a part.

#include <string>
#include <string_view>

namespace vozedu::platform {

// Writes bytes to a new file in name's folder, then renames it to name, replacing any file of
// that name. On any failure nothing is left behind, an earlier file stays as it was, and
// std::runtime_error "Cannot create file <name>" is raised.
void ReplaceFile(const std::string& name, std::string_view bytes);

} // namespace vozedu::platform
