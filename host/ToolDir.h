// The tool directory and the names resolved against it.
#pragma once

#include <string>

// The tool directory, always ending with "/" (see sesmark/host.h for the order in
// which it is chosen).
std::string ToolDirectory();
void SetToolDirectoryOverride(const std::string& directory);

// A tool file name as the library writes it, "\SETUP.CAD" or "\Kelvamo.ini":
// the leading backslash means "in the tool directory". Any other
// name is returned unchanged.
std::string ResolveToolFile(const std::string& name);
