# The Debian packages (cpack -G DEB in the build directory), one for each
# install component:
#   libsesmark1     (lib) the shared library with its SONAME and its phrase files
#   libsesmark-dev  (dev) headers, the .so link, CMake and pkg-config files, the
#                   API reference
#   sesmark         (cli) the command, its man page, completions, demo scripts
#                   and documents
# each with its copyright file (debian/copyright) and changelog
# (debian/changelog, compressed). Build them from a tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh), so that the paths compiled
# in are the packages'. The library's package runs no maintainer script: the
# ldconfig trigger (cmake/DebFinish.cmake, run once the packages are made)
# refreshes the linker's cache.
set(SESMARK_DEB_REVISION 1)
set(SESMARK_DEB_VERSION "${PROJECT_VERSION}-${SESMARK_DEB_REVISION}")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev cli)
set(CPACK_PACKAGE_NAME sesmark)
set(CPACK_PACKAGE_VENDOR "sesmark")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Each package's description is its own, synopsis first (CPACK_DEBIAN_<C>_
# DESCRIPTION); this is the summary CPack takes for "none given", which keeps
# it from putting the project's summary above each of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_PACKAGE_NAME} built using CMake")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SESMARK_DEB_REVISION})
set(CPACK_PACKAGE_CONTACT "sesmark maintainers <maintainers@sesmark.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies from the linked libraries (dpkg-shlibdeps), beside those named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The long descriptions: a synopsis line, then paragraphs (CPack leads each
# line with a blank and turns an empty line into " .", as deb-control(5) wants).
string(CONCAT SESMARK_DEB_ABOUT
    "sesmark keeps the trace of a vehicle-diagnostic session for a workshop\n"
    "diagnostic tool: a library the tool loads into its process records the\n"
    "session as one XML document (commands, screens with their parameters and\n"
    "raw ECU frames, context notes, an information header), keeps a rotating\n"
    "history and memo slots, and reads stored traces back.\n")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libsesmark1)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION
    "vehicle-diagnostic session traces - shared library\n${SESMARK_DEB_ABOUT}\nThis package holds the shared library and its phrase dictionaries.")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA "${PROJECT_BINARY_DIR}/deb/lib/shlibs")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libsesmark-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsesmark1 (= ${SESMARK_DEB_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "vehicle-diagnostic session traces - development files\n${SESMARK_DEB_ABOUT}\nThis package holds the headers, the link to the shared library, the CMake\nand pkg-config files and the HTML API reference.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME sesmark)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libsesmark1 (= ${SESMARK_DEB_VERSION})")
# libpq is loaded only by a PostgreSQL archive, so no linked library names it.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "libpq5")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "vehicle-diagnostic session traces - command-line tool\n${SESMARK_DEB_ABOUT}\nThe sesmark command records, replays, prints (also as an HTML report for\nthe customer), checks, exports and edits such traces, and keeps them in an\nSQLite or PostgreSQL archive.")

# The library and the command reach each other's files only through the
# library's SONAME: dpkg-shlibdeps looks the library up in its own package's
# shlibs file, written here.
file(WRITE "${PROJECT_BINARY_DIR}/deb/lib/shlibs"
     "libsesmark ${PROJECT_VERSION_MAJOR} libsesmark1 (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}")

# Each package's copyright file, changelog and lintian overrides.
set(SESMARK_DEB_CHANGELOG "${PROJECT_BINARY_DIR}/deb/changelog.Debian.gz")
add_custom_command(OUTPUT "${SESMARK_DEB_CHANGELOG}"
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/debian/changelog"
            "${SESMARK_DEB_CHANGELOG}"
    DEPENDS "${PROJECT_SOURCE_DIR}/debian/changelog"
    COMMENT "debian/changelog, compressed"
    VERBATIM)
add_custom_target(sesmark_deb_changelog ALL DEPENDS "${SESMARK_DEB_CHANGELOG}")
foreach(pair lib:libsesmark1 dev:libsesmark-dev cli:sesmark)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES "${PROJECT_SOURCE_DIR}/debian/copyright" "${SESMARK_DEB_CHANGELOG}"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}" COMPONENT ${component})
    if(EXISTS "${PROJECT_SOURCE_DIR}/debian/${package}.lintian-overrides")
        install(FILES "${PROJECT_SOURCE_DIR}/debian/${package}.lintian-overrides"
                DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME ${package}
                COMPONENT ${component})
    endif()
endforeach()

set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebFinish.cmake")
include(CPack)
