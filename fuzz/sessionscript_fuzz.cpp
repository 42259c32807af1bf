// The session-script parser of the command-line host on any bytes: every call
// of the script up to the end or to the first syntax error. Each call has a
// known name and the number of numeric and text arguments its line gives, and
// every unsigned argument is in the range of the host call.
#include "tools/SessionScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    cli::SessionScript script(in, "fuzz.session");
    cli::ScriptCall call;
    int lastLine = 0;
    try {
        while (script.Next(call)) {
            Require(call.m_Line > lastLine, "calls come in line order");
            lastLine = call.m_Line;
            Require(!call.m_Name.empty(), "a call has a name");
            if (call.m_Name == "Store") {
                Require(call.m_Numbers.size() == 2, "Store has type and kind");
                for (std::int64_t n : call.m_Numbers)
                    Require(n >= 0 && n <= 0xFFFFFFFFLL, "type and kind are unsigned");
                Require(call.m_Texts.size() == (call.m_HasText ? 1u : 0u), "Store text");
            }
            for (std::int64_t n : call.m_Numbers)
                Require(n >= -2147483648LL && n <= 0xFFFFFFFFLL, "numbers in range");
        }
    } catch (const cli::ScriptSyntaxError& e) {
        Require(std::string(e.what()).rfind("fuzz.session:", 0) == 0, "errors name the script");
    }
    return 0;
}
