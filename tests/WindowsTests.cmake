# The tests of the Windows build, run under Wine (CMAKE_CROSSCOMPILING_EMULATOR
# of the toolchain files): the library's unit tests that mean something on
# Windows, the checks of the DLL's exports and imports, the example hosts, and
# a host that loads the DLL by LoadLibraryA and GetProcAddress alone.
# GoogleTest is built from Debian's sources.
set(SESMARK_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for the Windows tests")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${SESMARK_GTEST_SOURCE}" "${CMAKE_CURRENT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

file(GLOB SESMARK_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
# Tests that cannot run on Windows, each with its reason (docs/building.md points here).
set(SESMARK_NOT_ON_WINDOWS
    crash_test.cpp # kills child processes with fork and signals
    concurrency_test.cpp # forks recorder processes
    faults_test.cpp # mounts a small file system to fill it
    fileops_test.cpp # POSIX modes, owners, umask and forked processes
    host_queries_test.cpp # a file size limit (setrlimit)
    param_catalogue_test.cpp # a forked process changes the settings (fork, utimensat)
    recording_test.cpp # waits for forked processes
    rotation_test.cpp # forks and kills rotating processes
    tracestream_test.cpp # counts the blocks a POSIX file system reserves
    xmlelt_test.cpp # measures the heap with glibc's mallinfo2
    textspool_test.cpp # the command's spool (O_TMPFILE): the command is Linux only
    forms_terminal_test.cpp # the ncurses front end in tmux
    vinwindow_test.cpp # the terminal driver in tmux
)
foreach(name IN LISTS SESMARK_NOT_ON_WINDOWS)
    list(REMOVE_ITEM SESMARK_TEST_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
endforeach()
add_executable(sesmark_tests ${SESMARK_TEST_SOURCES} TestSupport.cpp FaultEnv.cpp
    ${PROJECT_SOURCE_DIR}/tools/JsonWriter.cpp
    ${PROJECT_SOURCE_DIR}/tools/PathText.cpp
    ${PROJECT_SOURCE_DIR}/tools/ShownText.cpp
    ${PROJECT_SOURCE_DIR}/tools/TraceOrder.cpp
    ${PROJECT_SOURCE_DIR}/tools/TraceReadAhead.cpp)
target_link_libraries(sesmark_tests PRIVATE sesmark_objects gmock gtest gtest_main)
# -Wno-restrict: GCC 12's false finding in std::string concatenations that
# the tests' optimised inlining shows (GCC bug 105329).
target_compile_options(sesmark_tests PRIVATE -include "${CMAKE_CURRENT_SOURCE_DIR}/WindowsCompat.h"
    -Wno-restrict)
target_include_directories(sesmark_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(sesmark_tests PRIVATE
    SESMARK_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    SESMARK_SOURCE_DATA="${PROJECT_SOURCE_DIR}/data"
    SESMARK_PROJECT_VERSION="${PROJECT_VERSION}")

# Tests whose expectations are the lines of a trace with LF ends, read from a
# trace the Windows build wrote with CR LF: they fail on their texts, not on
# the library (the readers of CR LF traces are tested on both builds by
# line_ends_test).
set(SESMARK_LF_EXPECTATIONS
    CInterface.ReaderHandsOutEveryEntryAndRefusesOtherKindsAccessors
    Reading.VehicleDataOfAStoredTrace
    Reading.VehicleDataRewriteKeepsTheBlockRewritableInPlace
    RecordedTrace.CrlfTraceReadsTheSameBodyWithItsBlocksWhole
    RecordedTrace.LinesAreExactPastLongFramesAndInCrlf
    RecordedTrace.ReadersInThreadsBesideARecording
    RecordedTrace.ShortSessionInFileOrderWithNamesNumbersFramesAndContexts
    TraceRewrite.WorkplaceLinesAreReplacedAndEverythingElseKept)
list(JOIN SESMARK_LF_EXPECTATIONS ":" SESMARK_LF_FILTER)

# A private Wine prefix in the build directory, no Wine debug channels.
set(SESMARK_WINE_ENV "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" "WINEDEBUG=-all"
    "SESMARK_FORMS=none")
add_test(NAME windows_unit_tests COMMAND sesmark_tests --gtest_brief=1
    "--gtest_filter=-${SESMARK_LF_FILTER}")
set_tests_properties(windows_unit_tests PROPERTIES ENVIRONMENT "${SESMARK_WINE_ENV}"
    TIMEOUT 900)

# The DLL's plain exports equal the committed .def; its imports are system DLLs.
add_test(NAME windows_dll_exports_and_imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:sesmark>
            -DDEF=${PROJECT_SOURCE_DIR}/cmake/sesmark.def
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsDll.cmake)

# The example hosts and a host that loads the DLL by name alone, under Wine.
add_executable(dynamic_host dynamic_host.c)
target_compile_options(dynamic_host PRIVATE -Wall -Wextra -Werror)
set(SESMARK_WINDOWS_HOSTS dynamic_host)
set(SESMARK_HOST_FIXTURE_dynamic_host "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/dynamic_host.txt")
if(TARGET c_host AND TARGET minimal_host)
    list(APPEND SESMARK_WINDOWS_HOSTS c_host minimal_host)
    set(SESMARK_HOST_FIXTURE_c_host "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/example_host.txt")
    set(SESMARK_HOST_FIXTURE_minimal_host "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/example_host.txt")
endif()
foreach(host IN LISTS SESMARK_WINDOWS_HOSTS)
    add_dependencies(sesmark_tests ${host})
    add_test(NAME windows_${host}
        COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                -DEXE=$<TARGET_FILE:${host}> -DDLL_DIR=$<TARGET_FILE_DIR:sesmark>
                -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${host}_run
                -DEXPECTED=${SESMARK_HOST_FIXTURE_${host}}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/WindowsHostTest.cmake)
    set_tests_properties(windows_${host} PROPERTIES ENVIRONMENT "${SESMARK_WINE_ENV}")
endforeach()
