// The tool's setup files ("\SETUP.CAD", "\version.txt"): one "KEY=value" per
// line. Keys compare exactly; the value is the rest of the line after the first
// "=", without trailing blanks or carriage return, used as it stands.
#pragma once

#include <string>

// out := the value of key (given without "=") in the tool file, or def.
void ReadSetupValue(const std::string& file, const std::string& key, const std::string& def,
                    std::string& out);

// out := the value of the "\SETUP.CAD" key given with its "=" ("PathPreservedFiles="),
// or def.
void ResolveSetupPath(const std::string& keyWithEquals, const std::string& def, std::string& out);

// The value of key in the text file at a full path, or the empty text.
std::string FindStringInFile(const std::string& path, const std::string& key);

// Removes every "*" from the text.
void StripStars(std::string& text);
