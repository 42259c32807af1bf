# Runs a Windows host program under Wine on a fresh tool directory whose
# SETUP.CAD names its directories as a workshop PC does (a drive letter and
# backslashes), and compares what it prints, CR LF turned into LF, with the
# expected text of the Linux build ("@TOOL@" stands for the tool directory).
# The program runs twice: the second run records the next history trace and
# takes the next memo slot.
#
# Variables: WINE, EXE, DLL_DIR, WORK_DIR, EXPECTED.
foreach(var WINE EXE DLL_DIR WORK_DIR EXPECTED)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tool/hist" "${WORK_DIR}/tool/memo")
# Wine's drive Z: is the root of the Linux file system.
string(REPLACE "/" "\\" tool "Z:${WORK_DIR}/tool/")
file(WRITE "${WORK_DIR}/tool/SETUP.CAD"
    "PathTraceHistorise=${tool}hist\\\r\nPathTraceMemorise=${tool}memo\\\r\n")

file(READ "${EXPECTED}" expected)
string(REPLACE "@TOOL@hist/" "${tool}hist\\" expected "${expected}")
string(REPLACE "@TOOL@" "${tool}" expected "${expected}")
foreach(run 1 2)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SESMARK_DEBUG SESMARK_FORMS=none
                            "WINEPATH=${DLL_DIR}" ${WINE} "${EXE}" "${tool}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\r\n" "\n" out "${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${EXE} run ${run} failed (${rc}):\n${out}\n${err}")
    endif()
    if(NOT out STREQUAL expected)
        message(FATAL_ERROR "${EXE} run ${run} printed:\n${out}\nexpected:\n${expected}")
    endif()
    string(REPLACE "trace1.xml" "trace2.xml" expected "${expected}")
    string(REPLACE "memo slot 1" "memo slot 2" expected "${expected}")
endforeach()
file(GLOB traces "${WORK_DIR}/tool/hist/trace*.xml")
list(LENGTH traces n)
if(NOT n EQUAL 2)
    message(FATAL_ERROR "expected two history traces, found: ${traces}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "${EXE} prints under Wine what the Linux build prints")
