// The one error of the file layer: which operation failed, on which path, and
// the system's error number. Its two texts are made here and nowhere else: the
// debug line the file layer writes for every failure, and the message a host
// or the command shows ("cannot write <path>: <reason>").
#pragma once

#include <string>

struct FileError {
    std::string operation; // "open", "write", "rename", ...
    std::string path;      // the file (a rename: "<from>' to '<to>")
    int code = 0;          // errno value (the Windows layer maps its errors onto them)
    std::string detail;    // a reason of the library's own, in place of the code's text

    // The reason: the detail, or the system's text of the code.
    std::string Reason() const;
    // "<operation> '<path>': <reason>\n", the file layer's debug line.
    std::string DebugLine() const;
    // "cannot <operation> <path>: <reason>".
    std::string Message() const;
};

// Where file errors go at the moment they happen. The file layer reports every
// failure to one (the debug output); a trace stream reports its own failures
// to another (the recording's status, which a host can query).
class FileErrorSink {
public:
    virtual void Failed(const FileError& error) = 0;

protected:
    ~FileErrorSink() = default;
};
