#include "PgLibrary.h"

#include "ArchiveStore.h"

#include <dlfcn.h>

#include <string>

namespace sesmark::archive {

namespace {

// The name of libpq's interface, the same since PostgreSQL 8.0.
constexpr const char* kLibraryName = "libpq.so.5";

struct Loaded {
    PgLibrary library;
    std::string error; // empty once every function was found
};

Loaded Load() {
    Loaded loaded;
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loaded.error = std::string("cannot load the PostgreSQL client library ") + kLibraryName +
                       ": " + (why != nullptr ? why : "unknown reason");
        return loaded;
    }
    // Kept loaded for the life of the process, as a linked library would be.
#define SESMARK_PQ_RESOLVE(name)                                                                   \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));             \
    if (loaded.library.name == nullptr && loaded.error.empty())                                    \
        loaded.error = std::string(kLibraryName) + " has no function " #name;
    SESMARK_PQ_FUNCTIONS(SESMARK_PQ_RESOLVE)
#undef SESMARK_PQ_RESOLVE
    return loaded;
}

} // namespace

const PgLibrary& PgLibrary::Get() {
    static const Loaded loaded = Load();
    if (!loaded.error.empty())
        throw ArchiveError(loaded.error);
    return loaded.library;
}

} // namespace sesmark::archive
