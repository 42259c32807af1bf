/*
 * Finds the shared object that holds an address with dladdr, then walks its dynamic section for
 * the SONAME. A step that fails returns what was found so far.
 */
#include "LoadedLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace cli {

LoadedLibrary FindLoadedLibrary(const void* symbol) {
    LoadedLibrary found;
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
        return found;
    found.m_Path = info.dli_fname;
    // RTLD_NOLOAD gives a handle only for an object already loaded, but still takes a reference,
    // which dlclose drops below.
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return found;
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_ld != nullptr) {
        ElfW(Addr) strtab = 0;
        ElfW(Xword) soname = 0;
        bool hasSoname = false;
        for (const ElfW(Dyn)* dyn = map->l_ld; dyn->d_tag != DT_NULL; ++dyn) {
            if (dyn->d_tag == DT_STRTAB)
                strtab = dyn->d_un.d_ptr;
            else if (dyn->d_tag == DT_SONAME) {
                // This is an offset into the string table, whose own entry may come later, so the
                // two are added after the loop.
                soname = dyn->d_un.d_val;
                hasSoname = true;
            }
        }
        // The loader relocates the string table's address in place on most
        // targets; an unrelocated one is relative to the load address.
        if (strtab != 0 && strtab < map->l_addr)
            strtab += map->l_addr;
        if (hasSoname && strtab != 0)
            found.m_Soname = reinterpret_cast<const char*>(strtab + soname);
    }
    dlclose(handle);
    return found;
}

} // namespace cli
