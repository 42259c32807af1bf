#include "TrManage/XmlClean.h"

#include "host/Phrase.h"

#include <cstring>

namespace {
constexpr const char* kLessThanPhrase = "@P21323-THESAU";

// Both passes resume behind what they inserted, so neither rescans it: an "&"
// inside the phrase text survives and a "<" inside it is not replaced again.
void Replace(std::string& s) {
    for (std::size_t pos = s.find('&'); pos != std::string::npos;) {
        s.replace(pos, 1, "AND");
        pos += 3;
        if (pos >= s.size())
            break;
        pos = s.find('&', pos);
    }
    PhraseBuilder builder;
    std::string phrase;
    for (std::size_t pos = s.find('<'); pos != std::string::npos;) {
        builder.Reset();
        builder.Add(kLessThanPhrase);
        builder.FillWildcard(std::string());
        builder.TakeText(phrase);
        s.replace(pos, 1, phrase);
        pos += phrase.size();
        if (pos >= s.size())
            break;
        pos = s.find('<', pos);
    }
}
} // namespace

bool IsXMLClean(const char* text) {
    return text == nullptr || std::strpbrk(text, "<&") == nullptr;
}

void CleanXMLValue(std::string& value) {
    if (!value.empty())
        Replace(value);
}

bool CleanXMLBuffer(char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0 || buffer[0] == '\0')
        return true;
    std::string s(buffer, strnlen(buffer, capacity));
    Replace(s);
    const std::size_t keep = s.size() < capacity - 1 ? s.size() : capacity - 1;
    std::memcpy(buffer, s.data(), keep);
    std::memset(buffer + keep, 0, capacity - keep);
    return s.size() <= capacity - 1;
}
