/*
 * Implements the text side of the C interface: copies made with malloc, so that sesmark_free can
 * release them with free from any C caller.
 */
#include "capi/CText.h"

#include <sesmark/sesmark_c.h>

#include <cstdlib>
#include <cstring>

namespace capi {

char* NewText(const std::string& text) noexcept {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool Out(char** out, const std::string& text) noexcept {
    // An output the caller did not ask for counts as success.
    if (out == nullptr)
        return true;
    *out = NewText(text);
    return *out != nullptr;
}

void Clear(char** out) noexcept {
    if (out != nullptr)
        *out = nullptr;
}

void Release(std::initializer_list<char**> outs) noexcept {
    for (char** out : outs)
        if (out != nullptr) {
            // Each output must hold null or a NewText copy by now.
            std::free(*out);
            *out = nullptr;
        }
}

} // namespace capi

extern "C" void sesmark_free(void* text) {
    std::free(text);
}
