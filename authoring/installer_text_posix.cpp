/*
 * Returns the UTF-8 text unchanged, so off Windows every name passes.
 */
#include "authoring/installer_folder.h"

namespace pavonix::authoring {

std::optional<std::string> InInstallerCodePage(const std::string& text) { return text; }

}  // namespace pavonix::authoring
