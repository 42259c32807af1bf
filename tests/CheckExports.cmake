# Compares the library's own dynamic symbols with the declared interface.
# Instantiations of standard-library templates (std::, __gnu_cxx::) are not the
# library's own and are left out of the comparison.
execute_process(COMMAND nm -D -C --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(actual "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
        set(type "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # Weak and unique symbols whose name (before its argument list) lies in
        # the standard library are template instantiations, not the library's own.
        string(REGEX REPLACE "\\(.*$" "" head "${name}")
        if(type MATCHES "^[WVu]$" AND head MATCHES "(std::|__gnu_cxx::)")
            continue()
        endif()
        if(name MATCHES "^(_init|_fini|__odr_asan[.].*)$")
            continue()
        endif()
        list(APPEND actual "${name}")
    endif()
endforeach()
list(SORT actual)
list(REMOVE_DUPLICATES actual)
if(WRITE)
    # After a deliberate change of the interface: cmake -DWRITE=1 ... rewrites
    # the expected list, to be reviewed before it is committed.
    string(REPLACE ";" "\n" a "${actual}")
    file(WRITE "${EXPECTED}" "${a}\n")
    message(STATUS "wrote ${EXPECTED}")
    return()
endif()
file(STRINGS "${EXPECTED}" expected)
list(SORT expected)
if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n" a "${actual}")
    string(REPLACE ";" "\n" e "${expected}")
    message(FATAL_ERROR "Exported symbols differ from the declared interface.\nActual:\n${a}\n\nExpected:\n${e}")
endif()
message(STATUS "exported symbols match (${LIBRARY})")
