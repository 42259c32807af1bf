# Builds one host program with the given compiler and flags against the
# library's headers and shared library, runs it on a fresh tool directory and
# compares what it prints with the expected text ("@TOOL@" stands for the tool
# directory). The program is run twice: the second run must record the next
# history trace and take the next memo slot.
#
# With FAILURES, the program must also refuse to record: on a tool directory
# without SETUP.CAD (exit 1, a message naming it, no file written in the
# current directory) and on one whose history directory does not exist (exit
# 1, the recording's failure said).
#
# Variables: COMPILER, SOURCE, INCLUDE_DIR, LIBRARY_DIR, WORK_DIR, EXPECTED,
# FLAGS (a list, the language and warning flags), SANITIZE, FAILURES. A script host is
# given INTERPRETER instead of COMPILER (and LIBRARY, the library's file, in
# SESMARK_LIBRARY; PRELOAD for the sanitizers' runtimes): it is run, not built.
if(INTERPRETER)
    set(COMPILER "${INTERPRETER}")
    set(INCLUDE_DIR "-")
endif()
foreach(var COMPILER SOURCE INCLUDE_DIR LIBRARY_DIR WORK_DIR EXPECTED)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
set(tool "${WORK_DIR}/tool/")
file(MAKE_DIRECTORY "${tool}hist" "${tool}memo")
file(WRITE "${tool}SETUP.CAD" "PathTraceHistorise=${tool}hist/\nPathTraceMemorise=${tool}memo/\n")

set(sanitize "")
if(SANITIZE)
    set(sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
get_filename_component(name "${SOURCE}" NAME_WE)
set(exe "${WORK_DIR}/${name}")
set(run_env "")
if(INTERPRETER)
    set(exe "${INTERPRETER}" "${SOURCE}")
    set(run_env "SESMARK_LIBRARY=${LIBRARY}")
    if(PRELOAD)
        list(APPEND run_env "LD_PRELOAD=${PRELOAD}" "ASAN_OPTIONS=detect_leaks=0")
    endif()
else()
    execute_process(COMMAND "${COMPILER}" ${FLAGS} ${sanitize} "-I${INCLUDE_DIR}" "${SOURCE}"
                            -o "${exe}" "-L${LIBRARY_DIR}" -lsesmark "-Wl,-rpath,${LIBRARY_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name} does not build with ${COMPILER} ${FLAGS}:\n${out}\n${err}")
    endif()
endif()

file(READ "${EXPECTED}" expected)
string(REPLACE "@TOOL@" "${tool}" expected "${expected}")
foreach(run 1 2)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SESMARK_DEBUG SESMARK_FORMS=none
                            ${run_env} ${exe} "${tool}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "${name} run ${run} failed (${rc}):\n${out}\n${err}")
    endif()
    if(NOT out STREQUAL expected)
        message(FATAL_ERROR "${name} run ${run} printed:\n${out}\nexpected:\n${expected}")
    endif()
    string(REPLACE "trace1.xml" "trace2.xml" expected "${expected}")
    string(REPLACE "memo slot 1" "memo slot 2" expected "${expected}")
endforeach()
if(FAILURES)
    # No SETUP.CAD: refused before anything is recorded, in the tool
    # directory or in the current one (the library's "Not found" defaults
    # would name "Not foundtrace1.xml" there).
    set(nosetup "${WORK_DIR}/nosetup/")
    set(cwd "${WORK_DIR}/cwd")
    file(MAKE_DIRECTORY "${nosetup}" "${cwd}")
    # A history directory that is not there: the recording fails.
    set(nohist "${WORK_DIR}/nohist/")
    file(MAKE_DIRECTORY "${nohist}memo")
    file(WRITE "${nohist}SETUP.CAD"
         "PathTraceHistorise=${nohist}hist/\nPathTraceMemorise=${nohist}memo/\n")
    foreach(case "${nosetup}|${nosetup}SETUP.CAD: cannot be read"
                 "${nohist}|the trace is not recorded whole: cannot open ${nohist}hist/trace1.xml")
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 dir)
        list(GET case 1 want)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SESMARK_DEBUG SESMARK_FORMS=none
                                ${run_env} ${exe} "${dir}"
            WORKING_DIRECTORY "${cwd}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(FIND "${err}" "${want}" at)
        if(NOT rc EQUAL 1 OR at EQUAL -1)
            message(FATAL_ERROR "${name} on ${dir}: exit ${rc}, not 1 with \"${want}\":\n${out}\n${err}")
        endif()
    endforeach()
    file(GLOB left "${cwd}/*" "${nosetup}*")
    if(left)
        message(FATAL_ERROR "${name} wrote files without a setup: ${left}")
    endif()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "${name} builds with ${COMPILER} ${FLAGS} and prints what it should")
