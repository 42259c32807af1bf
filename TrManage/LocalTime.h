// Local time stamps written into traces and records. The clock can be set by
// tests so that stamps are known in advance.
#pragma once

#include <ctime>
#include <functional>
#include <string>

// The current time as the library sees it.
std::time_t Now();
// Tests: a fixed (or stepping) clock; an empty function restores the real one.
void SetClockForTests(std::function<std::time_t()> clock);

// The local time of t (all zero when the system cannot tell it).
void LocalTm(std::time_t t, std::tm& out);

// "dd/mm/yyyy hh:mm:ss", every number with two digits (the year with four):
// always 19 characters.
std::string LocalTimeText19();
