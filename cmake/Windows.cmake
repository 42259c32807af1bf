# sesmark.dll (mingw-w64, i686 or x86-64): its name and import library, the
# runtime linked in, its version resource, and the checks of its exports and
# imports. Included from the top CMakeLists.txt on Windows.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(SESMARK_WINDOWS_WIDTH win64)
else()
    set(SESMARK_WINDOWS_WIDTH win32)
endif()

# sesmark.dll and libsesmark.dll.a.
set_target_properties(sesmark PROPERTIES
    PREFIX ""
    OUTPUT_NAME sesmark
    IMPORT_PREFIX "lib"
    IMPORT_SUFFIX ".dll.a"
    EXPORT_NAME sesmark)
# The C and C++ runtimes and winpthread inside the DLL: it needs no DLL
# beside the system's. Only what export.h marks is exported.
target_link_options(sesmark PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--no-undefined -Wl,--exclude-libs,ALL $<$<CONFIG:Release>:-s>)
# GCC 12 finds overlapping copies in std::string's inlined insert where there
# are none (GCC bug 105329); the rest of -Wall -Wextra stays.
target_compile_options(sesmark_objects PRIVATE -Wno-restrict)
target_link_libraries(sesmark_objects PUBLIC bcrypt)
target_link_libraries(sesmark PRIVATE bcrypt)

configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/sesmark.rc.in"
    "${CMAKE_CURRENT_BINARY_DIR}/generated/sesmark.rc" @ONLY)
target_sources(sesmark PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated/sesmark.rc")

# Every program of this build (tests, examples) is linked statically as
# well, so that Wine runs it with nothing installed.
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")

# The release archive sesmark-<version>-win32.zip / -win64.zip: the DLL, the
# import library, the .def, the headers, the integrator's README and, when
# Doxygen is there, the API reference under doc/html.
set(SESMARK_ZIP_NAME "sesmark-${PROJECT_VERSION}-${SESMARK_WINDOWS_WIDTH}")
set(SESMARK_ZIP_DIR "${CMAKE_CURRENT_BINARY_DIR}/${SESMARK_ZIP_NAME}")
set(SESMARK_ZIP_API_DOCS)
set(SESMARK_ZIP_DEPENDS sesmark)
if(TARGET sesmark_api_docs)
    set(SESMARK_ZIP_API_DOCS COMMAND ${CMAKE_COMMAND} -E copy_directory
        "${SESMARK_API_DOCS_DIR}/html" "${SESMARK_ZIP_DIR}/doc/html")
    list(APPEND SESMARK_ZIP_DEPENDS sesmark_api_docs)
endif()
add_custom_target(sesmark_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${SESMARK_ZIP_DIR}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${SESMARK_ZIP_DIR}/include/sesmark"
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:sesmark> $<TARGET_LINKER_FILE:sesmark>
            "${CMAKE_CURRENT_SOURCE_DIR}/cmake/sesmark.def" "${SESMARK_ZIP_DIR}/"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/include/sesmark"
            "${SESMARK_ZIP_DIR}/include/sesmark"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/docs/windows-integration.md"
            "${SESMARK_ZIP_DIR}/README.md"
    ${SESMARK_ZIP_API_DOCS}
    COMMAND ${CMAKE_COMMAND} -E tar cf "${SESMARK_ZIP_NAME}.zip" --format=zip "${SESMARK_ZIP_NAME}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DEPENDS ${SESMARK_ZIP_DEPENDS}
    COMMENT "Packing ${SESMARK_ZIP_NAME}.zip"
    VERBATIM)

# Recording under Windows beside a WriteFile-per-element floor (bench/, run
# by hand: scripts/windows.sh does not time anything).
add_executable(sesmark_windows_bench bench/windows_recording.cpp)
target_link_libraries(sesmark_windows_bench PRIVATE sesmark)
