// Private-profile ("ini") files: sections in brackets, "key=value" lines, read
// as the Windows profile functions read them, since the same files are read by
// Windows programs and edited by hand in Windows editors.
//
// Reading:
// - Sections and keys compare without regard to case (ASCII letters); names
//   and values lose the blanks around them.
// - A value inside one pair of double or single quotes reads without them
//   ('Name="Garage du Pont"' reads Garage du Pont, blanks inside kept); a
//   lone quote or two different quote marks are part of the value.
// - Lines end with LF or CRLF. A UTF-8 byte-order mark at the start of the
//   file marks a UTF-8 file: its names and values are read as ISO-8859-1
//   (characters outside it read as "?"), and what is written into it is
//   written in UTF-8.
// - Only the first copy of a section counts: a second "[Name]" header and
//   the lines under it are neither read nor written.
// - A section header is "[" ... "]" with the name between the "[" and the
//   last "]" of the line. A line starting with "[" without any "]" is no
//   header: it and the lines after it stay in the section before it.
// - A line starting with ";" or "#" is a comment: never read as a key (";c=1"
//   holds no key ";c"), kept as it is on a write.
// - A line without "=" (a bare "Name") holds no value: reading Name goes on
//   to a later "Name=..." line of the section, if any.
//
// Writing changes one line and keeps every other line, comment, blank line and
// order, and replaces the file through a temporary file and a rename so a crash
// never leaves it half-written.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class IniFile {
public:
    // Reads the value of key in section of the file at path, or def when the
    // file, the section or the key is missing.
    static std::string Read(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& def);
    // The file's text, read once, for a caller that needs several values that
    // agree with one another. A missing file loads as empty; false when the
    // file is there but cannot be read (errno tells why).
    static bool Load(const std::string& path, std::string& content);
    // Read and Entries on a text that Load gave.
    static std::string ReadFrom(const std::string& content, const std::string& section,
                                const std::string& key, const std::string& def);
    static std::vector<std::pair<std::string, std::string>> EntriesFrom(const std::string& content,
                                                                        const std::string& section);

    // Sets key in section to value, creating file, section and key as needed:
    // - an existing key keeps its spelling and place, only its value changes;
    //   a bare line of that key, when there is no "key=" line, gets the value;
    // - a new key goes after the last entry of its section; a new section goes
    //   at the end of the file after a blank line;
    // - a file with CRLF line ends keeps them on every line, its last line
    //   included when that had no line end; a file with a byte-order mark
    //   keeps it;
    // - a value in a pair of quotes of its own ('"x"') is written inside one
    //   more pair, so that it reads back as written; blanks around a value
    //   are written but, as with the Windows writer, not read back.
    // Returns false, leaving the file as it was, when the section or the key
    // could not be read back (a line end or blanks around it; for the key also
    // empty, holding "=" or starting with ";", "#" or "["), the value holds a
    // line end, an existing file cannot be read, or the file could not be
    // replaced.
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

    // Every entry of a section, key and value as Read reads them, in file
    // order (bare lines and comments are no entries).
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
// the value (its quotes removed first) cut to maxLength characters (0: no
// limit), or def cut the same way.
std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& def,
                             std::size_t maxLength = 0);
// The number at the start of the value, or def when the key is missing or its
// value is empty (an empty pair of quotes included). The value is read inside
// its quotes ("7" is 7); blanks before it and one sign are allowed; "0x" or
// "0X" starts a hexadecimal number ("0x10" is 16), "0o" an octal and "0b" a
// binary one, anything else is decimal ("010" is 10); the number ends at the
// first character that is not one of its digits ("17 fields" is 17, "abc" is
// 0). A number beyond the range of int gives INT_MAX or INT_MIN: it is clamped
// where the Windows reader wraps it around, so a huge count never reads as a
// negative or small one.
int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int def);
