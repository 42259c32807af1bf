// The vehicle data of a stored trace, read and corrected on the trace's text,
// line by line, without the trace reader.
#pragma once

#include <string>

// 1 read, -1 the file cannot be opened.
int ReadTraceVehicle(const std::string& path, std::string& type, std::string& date,
                     std::string& vin, std::string& km);
int ReadTraceVehicleType(const std::string& path, std::string& type);

// Rewrites the VIN, DAM and KM lines of the trace's vehicle block, each value
// exactly 30 characters wide. The new text goes to a file beside the trace,
// which replaces the trace only once it is complete: on any failure the trace
// is left as it was. 1 rewritten, -1 not possible (also for the trace being
// recorded, named by recordingPath).
int WriteTraceVehicle(const std::string& path, const std::string& vin, const std::string& dam,
                      const std::string& km, const std::string& recordingPath);
