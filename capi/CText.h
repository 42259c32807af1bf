// Helpers of the C interface: texts handed to C callers, and calls that let no
// exception escape into C.
#pragma once

#include <initializer_list>
#include <string>

namespace capi {

// A new NUL-terminated copy for the caller (released with sesmark_free), or
// null when memory runs out.
char* NewText(const std::string& text) noexcept;

// Stores a new copy into *out when out is not null. False when memory ran out
// (then *out is null).
bool Out(char** out, const std::string& text) noexcept;

// Sets *out to null when out is not null.
void Clear(char** out) noexcept;

// Releases what each given output holds and sets it to null: a call that
// could not hand out every text hands out none.
void Release(std::initializer_list<char**> outs) noexcept;

// Runs call and returns its result, or fallback when it throws (the C caller
// cannot take an exception).
template <class Result, class Call> Result Guard(Result fallback, Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return fallback;
    }
}

template <class Call> void Guard(Call call) noexcept {
    try {
        call();
    } catch (...) {
    }
}

// A text argument from C: null reads as "".
inline std::string In(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace capi
