/*
 * Converts UTF-8 text to this PC's ANSI code page through AnsiFromUtf8.
 */
#include "authoring/installer_folder.h"
#include "paths/utf8_names.h"

namespace pavonix::authoring {

std::optional<std::string> InInstallerCodePage(const std::string& text) { return AnsiFromUtf8(text); }

}  // namespace pavonix::authoring
