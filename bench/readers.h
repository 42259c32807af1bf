// The readers the benchmark sets side by side. Each walks one whole trace file
// and returns a checksum of what it saw (the bytes of every attribute value),
// so that no reader can skip work the others do.
#pragma once

#include <cstdint>
#include <string>

// Through the library: Print of memo slot `slot` from the tool directory, then
// GetInfoDiag to the end and Play of every parameter of every card.
std::uint64_t ReadWithSesmark(const std::string& toolDir, int slot);
// libxml2's streaming xmlTextReader.
std::uint64_t ReadWithLibxml2(const std::string& path);
// expat, fed in 64 KiB blocks.
std::uint64_t ReadWithExpat(const std::string& path);
// pugixml: the whole document loaded as a tree, then walked.
std::uint64_t ReadWithPugixml(const std::string& path);
