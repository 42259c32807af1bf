// What a Linux host needs beyond the trace interface: choosing the tool
// directory, restarting the library's trace manager on it, and choosing where
// debug output goes.
#pragma once

#include <sesmark/export.h>

#include <string>

namespace sesmark {

// The tool directory holds SETUP.CAD, Kelvamo.ini, version.txt and the other
// files of the tool. It is taken, in this order, from SetToolDirectory, from the
// environment variable ZOLVANE_DIR, or else is "$XDG_DATA_HOME/sesmark/tool/"
// ("$HOME/.local/share/sesmark/tool/" when XDG_DATA_HOME is unset, "./zolvane/"
// when HOME is unset too). The returned text always ends with "/".
SESMARK_API std::string ToolDirectory();

// Sets the tool directory for every later look-up; the empty text goes back to
// the environment and the default. Does not restart the trace manager: call
// Reattach for that.
SESMARK_API void SetToolDirectory(const std::string& directory);

// Runs the library's unload step (the trace manager is destroyed) and then its
// load step again (a fresh manager reads its directories from the tool's setup
// file). With a non-empty directory, that directory becomes the tool directory
// first.
SESMARK_API void Reattach(const std::string& toolDirectory = std::string());

// Destroys the trace manager as unloading the library does. Attach creates it
// again. Both are what the library runs when it is loaded and unloaded.
SESMARK_API void Detach();
SESMARK_API void Attach();

// Where debug lines go: "" (off, the default), "stderr", or a file path that is
// appended to. The environment variable SESMARK_DEBUG gives the same choice when
// the library is loaded.
SESMARK_API void SetDebugOutput(const std::string& target);

} // namespace sesmark
