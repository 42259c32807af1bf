/** @file
 * Marks the symbols that make up the library's public interface. Everything
 * else is built with hidden visibility and stays inside the library.
 *
 * Linux: the interface has default visibility in libsesmark.so.
 *
 * Windows (sesmark.dll, built with mingw-w64): the interface is exported from
 * the DLL (__declspec(dllexport) while the library is built, dllimport for
 * its hosts; define SESMARK_STATIC to compile the sources into a program
 * directly). The C interface of sesmark_c.h, and Store, are the ABI for hosts
 * of any compiler: C linkage, __cdecl, exported by name without decoration
 * on both widths (listed in sesmark.def, from which "lib /def:sesmark.def"
 * makes an import library for another toolchain). The C++ interface
 * (sesmark.h, host.h, reader.h and the classes) is exported too, but its
 * names and its std::string belong to the compiler: only hosts built with the
 * same mingw-w64 compiler and runtime can use it. */
#ifndef SESMARK_EXPORT_H
#define SESMARK_EXPORT_H

/** @def SESMARK_API
 * Marks a declaration as part of the library's exported interface: default
 * visibility on Linux; on Windows __declspec(dllexport) while the library is
 * built, __declspec(dllimport) for its hosts, nothing with SESMARK_STATIC. */
/** @def SESMARK_CALL
 * The calling convention of the C interface: __cdecl on Windows (both widths),
 * nothing elsewhere. A host's own function pointers to the C interface (from
 * GetProcAddress) use it too. */

#if defined(_WIN32)
#if defined(SESMARK_STATIC)
#define SESMARK_API
#elif defined(SESMARK_BUILDING)
#define SESMARK_API __declspec(dllexport)
#else
#define SESMARK_API __declspec(dllimport)
#endif
#define SESMARK_CALL __cdecl
#else
#define SESMARK_API __attribute__((visibility("default")))
#define SESMARK_CALL
#endif

#endif
