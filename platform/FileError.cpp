#include "platform/FileError.h"

#include <cstring>

std::string FileError::Reason() const {
    return detail.empty() ? std::string(std::strerror(code)) : detail;
}

std::string FileError::DebugLine() const {
    return operation + " '" + path + "': " + Reason() + "\n";
}

std::string FileError::Message() const {
    return "cannot " + operation + " " + path + ": " + Reason();
}
