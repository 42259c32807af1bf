// Which libsesmark the running command has loaded: the file and its SONAME,
// read from the loaded object's dynamic section (what --version reports).
#pragma once

#include <string>

namespace cli {

struct LoadedLibrary {
    std::string m_Path;   // the file the dynamic linker loaded, "" when unknown
    std::string m_Soname; // its DT_SONAME, "" when it has none
};

// The shared object that holds `symbol`.
LoadedLibrary FindLoadedLibrary(const void* symbol);

} // namespace cli
