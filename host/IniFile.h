// Private-profile ("ini") files: sections in brackets, "key=value" lines.
// Sections and keys compare without regard to case; values lose the blanks
// around them; a write changes one entry and keeps every other line, comment
// and order, and replaces the file through a temporary file and a rename so a
// crash never leaves it half-written. CRLF files read like LF files.
#pragma once

#include <string>
#include <utility>
#include <vector>

class IniFile {
public:
    // Reads the value of key in section of the file at path, or def when the
    // file, the section or the key is missing.
    static std::string Read(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& def);

    // Sets key in section to value (creating file, section and key as needed).
    // An existing key keeps its spelling; a file with CRLF line ends keeps them.
    // Returns false, leaving the file as it was, when an existing file cannot be
    // read or the file could not be replaced.
    static bool Write(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);
    // Several changes, made as the single write makes each, in one
    // replacement of the file.
    struct Change {
        std::string section, key, value;
    };
    static bool Write(const std::string& path, const std::vector<Change>& changes);

    // What a FileLock locks for an ini file (its directory): every write
    // holds that lock; a caller that reads, decides and writes takes it
    // around all three.
    static std::string LockPath(const std::string& path);

    // Every entry of a section, key and value, in file order.
    static std::vector<std::pair<std::string, std::string>> Entries(const std::string& path,
                                                                    const std::string& section);
};

// The settings component: "\Kelvamo.ini" and the like, resolved against the tool
// directory. A missing section or key gives the text "Not found".
inline constexpr const char* kNotFound = "Not found";
std::string& ReadIniValue(const std::string& file, const std::string& section,
                          const std::string& key, std::string& out);
// Always writes into "\Kelvamo.ini".
void WriteIniValue(const std::string& section, const std::string& key, const std::string& value);

// The platform profile readers, on a full path (no tool-directory resolution):
// the value cut to maxLength characters (0: no limit), or def.
std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& def,
                             std::size_t maxLength = 0);
// The leading decimal number of the value, or def when the key is missing.
int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int def);
