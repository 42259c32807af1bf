# Makes the API reference with Doxygen and fails on any warning: every exported
# function, type and constant of include/sesmark/ is documented in its header,
# and no comment there is malformed for Doxygen. Without Doxygen the test says
# so and is skipped.
#   cmake -DDOXYGEN=... -DSOURCE_DIR=... -DWORK_DIR=... -DVERSION=... -P CheckApiDocs.cmake
if(NOT DOXYGEN)
    message("SKIPPED: doxygen not found (install the Debian package doxygen)")
    return()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/Doxyfile"
    "@INCLUDE = \"${SOURCE_DIR}/Doxyfile\"\n"
    "OUTPUT_DIRECTORY = \"${WORK_DIR}\"\n"
    "PROJECT_NUMBER = ${VERSION}\n"
    "WARN_AS_ERROR = FAIL_ON_WARNINGS\n"
    "WARN_LOGFILE = \"${WORK_DIR}/warnings.txt\"\n")
execute_process(COMMAND "${DOXYGEN}" "${WORK_DIR}/Doxyfile"
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(warnings "")
if(EXISTS "${WORK_DIR}/warnings.txt")
    file(READ "${WORK_DIR}/warnings.txt" warnings)
endif()
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "Doxygen found undocumented or badly documented declarations "
        "(exit ${result}):\n${warnings}${errors}")
endif()
if(NOT EXISTS "${WORK_DIR}/html/index.html")
    message(FATAL_ERROR "Doxygen wrote no ${WORK_DIR}/html/index.html")
endif()
message(STATUS "API reference without warnings: ${WORK_DIR}/html/index.html")
