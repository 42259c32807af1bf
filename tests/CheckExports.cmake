# Compares the library's dynamic symbols, each with its version, with the
# declared interface (one "name@@VERSION" a line, names demangled). Every
# symbol must carry a version of cmake/sesmark.map: an unversioned one shows as
# "name" alone and fails the comparison. The version nodes themselves are
# listed as "VERSION (node)".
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
        if(name MATCHES "^(_init|_fini|__odr_asan[.].*)(@.*)?$")
            continue()
        endif()
        if(type STREQUAL "A")
            set(name "${name} (node)")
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
    set(missing "${expected}")
    list(REMOVE_ITEM missing ${actual})
    set(extra "${actual}")
    list(REMOVE_ITEM extra ${expected})
    string(REPLACE ";" "\n  " m "${missing}")
    string(REPLACE ";" "\n  " x "${extra}")
    message(FATAL_ERROR "Exported symbols differ from the declared interface "
                        "(tests/fixtures/exported_symbols.txt).\nDeclared but not exported:\n  ${m}\n"
                        "Exported but not declared:\n  ${x}")
endif()
list(LENGTH actual count)
message(STATUS "exported symbols match (${count}, ${LIBRARY})")
