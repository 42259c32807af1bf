# The Debian package (cpack -G DEB in the build directory): the library with its
# SONAME, the headers, the CMake and pkg-config files, the sesmark command, its
# man page and completions, and the phrase files and demo scripts. Build it
# from a tree configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh),
# so that the paths compiled in are the package's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sesmark)
set(CPACK_PACKAGE_VENDOR "sesmark")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trace of vehicle-diagnostic sessions: library and command")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "trace of vehicle-diagnostic sessions: library and command\n"
    " libsesmark keeps the trace of a vehicle-diagnostic session for a workshop\n"
    " diagnostic tool; the sesmark command records, replays, prints, checks and\n"
    " edits such traces through the library's exported interface.")
set(CPACK_PACKAGE_CONTACT "sesmark maintainers <maintainers@sesmark.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Dependencies from the linked libraries; a shlibs file and the ldconfig
# trigger for the shared library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq is loaded only by a PostgreSQL archive, so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
include(CPack)
