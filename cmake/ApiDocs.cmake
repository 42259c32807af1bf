# The API reference (Doxyfile at the top of the tree): HTML made from the public
# headers into <build>/api/html by the target sesmark_api_docs, part of the
# default build when Doxygen is there. It is installed with the development
# files (install component "dev", under share/doc/libsesmark-dev/html); the
# Windows zip takes the same directory. The test api_docs (tests/) fails on any
# Doxygen warning; this build only shows them.
option(SESMARK_BUILD_API_DOCS "Build the HTML API reference with Doxygen (when Doxygen is found)" ON)
find_program(SESMARK_DOXYGEN doxygen)
set(SESMARK_API_DOCS_DIR "${PROJECT_BINARY_DIR}/api")
set(SESMARK_API_DOCS_COMPONENT dev)

# A Doxyfile of the build: the tree's, with this build's output directory and
# version. Written with WARN_AS_ERROR given, for the test.
function(sesmark_api_doxyfile file output_dir warn_as_error)
    file(WRITE "${file}"
        "@INCLUDE = \"${PROJECT_SOURCE_DIR}/Doxyfile\"\n"
        "OUTPUT_DIRECTORY = \"${output_dir}\"\n"
        "PROJECT_NUMBER = ${PROJECT_VERSION}\n"
        "WARN_AS_ERROR = ${warn_as_error}\n")
endfunction()

if(SESMARK_BUILD_API_DOCS AND SESMARK_DOXYGEN)
    sesmark_api_doxyfile("${PROJECT_BINARY_DIR}/Doxyfile.api" "${SESMARK_API_DOCS_DIR}" NO)
    file(GLOB SESMARK_PUBLIC_HEADERS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/include/sesmark/*.h")
    add_custom_command(OUTPUT "${SESMARK_API_DOCS_DIR}/html/index.html"
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${SESMARK_API_DOCS_DIR}/html"
        COMMAND "${SESMARK_DOXYGEN}" "${PROJECT_BINARY_DIR}/Doxyfile.api"
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        DEPENDS ${SESMARK_PUBLIC_HEADERS} "${PROJECT_SOURCE_DIR}/Doxyfile"
                "${PROJECT_SOURCE_DIR}/docs/api-index.md"
        COMMENT "API reference (Doxygen) in ${SESMARK_API_DOCS_DIR}/html"
        VERBATIM)
    add_custom_target(sesmark_api_docs ALL DEPENDS "${SESMARK_API_DOCS_DIR}/html/index.html")
    install(DIRECTORY "${SESMARK_API_DOCS_DIR}/html/"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/libsesmark-dev/html"
        COMPONENT ${SESMARK_API_DOCS_COMPONENT})
elseif(SESMARK_BUILD_API_DOCS)
    message(STATUS "Doxygen not found: no API reference (install the Debian package doxygen)")
endif()
