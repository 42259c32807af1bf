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
# Tests that cannot run on Windows, with the reason (README.md lists them).
set(SESMARK_NOT_ON_WINDOWS
    crash_test.cpp # kills child processes with fork and signals
    concurrency_test.cpp # forks recorder processes
    faults_test.cpp # mounts a small file system to fill it
    fileops_test.cpp # POSIX modes, owners, umask and forked processes
    host_queries_test.cpp # a file size limit (setrlimit)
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
target_compile_options(sesmark_tests PRIVATE -include "${CMAKE_CURRENT_SOURCE_DIR}/WindowsCompat.h")
target_include_directories(sesmark_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(sesmark_tests PRIVATE
    SESMARK_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    SESMARK_SOURCE_DATA="${PROJECT_SOURCE_DIR}/data"
    SESMARK_PROJECT_VERSION="${PROJECT_VERSION}")
