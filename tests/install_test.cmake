# Installs the build into a fresh prefix and builds the example hosts against
# it, through the CMake package and through pkg-config, then runs each one on a
# fresh tool directory: both record, memorise, print and read back a session.
#
# Variables: BUILD_DIR (the library's build tree), SOURCE_DIR (its sources),
# WORK_DIR (scratch, emptied first), CXX (the compiler), LIBDIR (the library
# folder below the prefix), SANITIZE (ON when the build uses the sanitizers),
# CC (the C compiler; without it the C example is left out).
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR CXX CC LIBDIR)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(prefix "${WORK_DIR}/prefix")
set(tool "${WORK_DIR}/tool")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}" "${tool}")
# A tool set up as a workshop's is: without its setup file the library would
# report, on its debug output, that it cannot open one.
file(WRITE "${tool}/SETUP.CAD" "PathTraceHistorise=${tool}/\nPathTraceMemorise=${tool}/\n")

# The example host must be built as the library was.
set(flags "")
if(SANITIZE)
    set(flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
string(REPLACE ";" " " flags_text "${flags}")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
    endif()
    set(run_out "${out}" PARENT_SCOPE)
    set(run_err "${err}" PARENT_SCOPE)
endfunction()

# 1. Install.
run("install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(f include/sesmark/sesmark.h include/sesmark/host.h include/sesmark/export.h
          include/sesmark/sesmark_c.h include/sesmark/reader.h
          ${LIBDIR}/libsesmark.so ${LIBDIR}/libsesmark.so.1
          ${LIBDIR}/cmake/sesmark/sesmarkConfig.cmake
          ${LIBDIR}/cmake/sesmark/sesmarkConfigVersion.cmake
          ${LIBDIR}/cmake/sesmark/sesmarkTargets.cmake
          ${LIBDIR}/pkgconfig/sesmark.pc)
    if(NOT EXISTS "${prefix}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

# 2. The shared library's SONAME.
find_program(READELF readelf REQUIRED)
run("readelf" "${READELF}" -d "${prefix}/${LIBDIR}/libsesmark.so")
if(NOT run_out MATCHES "Library soname: \\[libsesmark\\.so\\.1\\]")
    message(FATAL_ERROR "SONAME is not libsesmark.so.1:\n${run_out}")
endif()

# 2b. The installed command runs from the prefix without ldconfig or
# LD_LIBRARY_PATH: its RUNPATH names the prefix's library directory, and it
# brings its man page and completion scripts.
if(EXISTS "${prefix}/bin/sesmark")
    run("readelf of the command" "${READELF}" -d "${prefix}/bin/sesmark")
    if(NOT run_out MATCHES "\\(RUNPATH\\)[^\n]*\\[\\$ORIGIN/\\.\\./${LIBDIR}\\]")
        message(FATAL_ERROR "the command's RUNPATH is not $ORIGIN/../${LIBDIR}:\n${run_out}")
    endif()
    run("installed sesmark --version" "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
        "${prefix}/bin/sesmark" --version)
    if(NOT run_out MATCHES "loaded from ${prefix}/${LIBDIR}/libsesmark\\.so\\.1\n")
        message(FATAL_ERROR "the installed command did not load the installed library:\n${run_out}")
    endif()
    foreach(f share/man/man1/sesmark.1.gz share/bash-completion/completions/sesmark
              share/zsh/vendor-completions/_sesmark share/sesmark/phrases/en.txt)
        if(NOT EXISTS "${prefix}/${f}")
            message(FATAL_ERROR "not installed: ${f}")
        endif()
    endforeach()
endif()

# Runs one consumer on a fresh tool directory and checks what it prints, with
# and without debug output, and that it binds to the interface's version node.
file(READ "${SOURCE_DIR}/tests/fixtures/example_host.txt" expected_template)
function(check_consumer what exe)
    string(MAKE_C_IDENTIFIER "${what}" id)
    set(tool "${WORK_DIR}/tool-${id}/")
    file(REMOVE_RECURSE "${tool}")
    file(MAKE_DIRECTORY "${tool}hist" "${tool}memo")
    file(WRITE "${tool}SETUP.CAD" "PathTraceHistorise=${tool}hist/\nPathTraceMemorise=${tool}memo/\n")
    string(REPLACE "@TOOL@" "${tool}" expected "${expected_template}")
    run("${what}: run" "${CMAKE_COMMAND}" -E env --unset=SESMARK_DEBUG SESMARK_FORMS=none
        "${exe}" "${tool}")
    if(NOT run_out STREQUAL expected)
        message(FATAL_ERROR "${what}: printed\n${run_out}\nexpected\n${expected}")
    endif()
    if(NOT run_err STREQUAL "")
        message(FATAL_ERROR "${what}: debug output while it is off:\n${run_err}")
    endif()
    # Loaded (attach), restarted on the tool directory, unloaded at exit.
    set(attach "Sesmark.DLL DLL_PROCESS_ATTACH (start)\nSesmark.DLL DLL_PROCESS_ATTACH (end)\n")
    set(detach "Sesmark.DLL DLL_PROCESS_DETACH\n")
    run("${what}: run with debug output" "${CMAKE_COMMAND}" -E env SESMARK_DEBUG=stderr
        SESMARK_FORMS=none ZOLVANE_DIR=${tool} "${exe}" "${tool}")
    string(FIND "${run_err}" "${attach}${detach}${attach}" start)
    string(LENGTH "${run_err}" length)
    string(LENGTH "${detach}" detach_length)
    math(EXPR tail "${length} - ${detach_length}")
    if(tail LESS 0)
        set(tail 0)
    endif()
    string(SUBSTRING "${run_err}" ${tail} -1 last)
    if(NOT start EQUAL 0 OR NOT last STREQUAL detach
       OR NOT run_err MATCHES "CTrMngr::NewHistoTrace")
        message(FATAL_ERROR "${what}: unexpected debug output:\n${run_err}")
    endif()
    run("${what}: readelf" "${READELF}" -V "${exe}")
    if(NOT run_out MATCHES "libsesmark[.]so[.]1[^\n]*\n[^\n]*SESMARK_1[.]0")
        message(FATAL_ERROR "${what} does not bind to SESMARK_1.0:\n${run_out}")
    endif()
endfunction()

# 3. Consumer through find_package(sesmark).
set(cbuild "${WORK_DIR}/consumer-cmake")
run("consumer configure" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples" -B "${cbuild}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=${flags_text}" "-DCMAKE_C_FLAGS=${flags_text}"
    "-DCMAKE_EXE_LINKER_FLAGS=${flags_text}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS "${cbuild}/CMakeCache.txt" found REGEX "^sesmark_DIR:")
if(NOT found STREQUAL "sesmark_DIR:PATH=${prefix}/${LIBDIR}/cmake/sesmark")
    message(FATAL_ERROR "the package was not taken from the install prefix: ${found}")
endif()
run("consumer build" "${CMAKE_COMMAND}" --build "${cbuild}")
check_consumer("find_package consumer" "${cbuild}/minimal_host")
check_consumer("find_package C consumer" "${cbuild}/c_host")

# 4. Consumer through pkg-config; only the installed package is visible to it.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run("pkg-config" "${PKG_CONFIG}" --cflags --libs sesmark)
string(STRIP "${run_out}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run("pkg-config libdir" "${PKG_CONFIG}" --variable=libdir sesmark)
string(STRIP "${run_out}" pc_libdir)
file(REAL_PATH "${pc_libdir}" pc_libdir_real)
file(REAL_PATH "${prefix}/${LIBDIR}" libdir_real)
if(NOT pc_libdir_real STREQUAL libdir_real)
    message(FATAL_ERROR "sesmark.pc names '${pc_libdir}', not the install prefix")
endif()
set(pbuild "${WORK_DIR}/consumer-pkgconfig")
file(MAKE_DIRECTORY "${pbuild}")
run("pkg-config consumer build" "${CXX}" -std=c++20 -Wall -Wextra ${flags}
    "${SOURCE_DIR}/examples/minimal_host.cpp" -o "${pbuild}/minimal_host" ${pc_flags}
    "-Wl,-rpath,${pc_libdir}")
check_consumer("pkg-config consumer" "${pbuild}/minimal_host")
run("pkg-config C consumer build" "${CC}" -std=c11 -Wall -Wextra -Werror -pedantic ${flags}
    "${SOURCE_DIR}/examples/c_host.c" -o "${pbuild}/c_host" ${pc_flags} "-Wl,-rpath,${pc_libdir}")
check_consumer("pkg-config C consumer" "${pbuild}/c_host")

file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "installed package: the C++ and C example hosts build and run through find_package and pkg-config")
