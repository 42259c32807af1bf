// Checks of the values a user gives on the command line before they reach a
// trace or a record: conversion of UTF-8 arguments to ISO-8859-1, the
// characters no stored text may hold, and the rules of the vehicle entry
// window for a VIN, a mileage and a first-registration date.
#pragma once

#include <string>

namespace cli {

// `text` (UTF-8, as typed) as a trace's bytes (ISO-8859-1, and Windows-1252
// for "€", "’", "œ", ...); CliError(2) naming `what` when it is not valid
// UTF-8 or holds a character neither holds.
std::string ArgumentToLatin1(const std::string& what, const std::string& text);

// "" when `bytes` (ISO-8859-1) may stand between the double quotes of a trace
// attribute; else what is wrong: a double quote, "<" or "&" (the trace would
// no longer be well-formed XML) or a control character.
std::string TraceTextProblem(const std::string& bytes);

// "" when `bytes` (a trace's) holds no control character (C0, DEL, and the
// five C1 controls Windows-1252 leaves undefined), else
// which one it holds.
std::string ControlCharacterProblem(const std::string& bytes);

// The vehicle entry window's rules: "" when the window would accept the value,
// else what it needs. A VIN: exactly 17 letters and digits; a mileage: 1 to 6
// digits; a first-registration date: 1 to 7 letters and digits.
enum class VehicleField { Vin, Km, Dam };
std::string VehicleWindowProblem(VehicleField field, const std::string& bytes);

} // namespace cli
