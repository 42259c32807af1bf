/// @file
/// Marks the symbols that make up the library's public interface. Everything else
/// is built with hidden visibility and stays inside libsesmark.so.
#pragma once

/// Marks a declaration as part of the library's exported interface.
#define SESMARK_API __attribute__((visibility("default")))
