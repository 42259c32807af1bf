# The library's own windows of the Windows build, under Wine on a virtual X
# display: win32_form_host runs the vehicle identification window and the
# point-of-sale form over a host window and types into them
# (tests/win32_forms.sh); screenshots at 96 and 192 DPI are left in
# tests/win32_forms/ of the build directory.
add_executable(win32_form_host win32_form_host.cpp)
target_link_libraries(win32_form_host PRIVATE sesmark)
# The host finds sesmark.dll beside it.
add_custom_command(TARGET win32_form_host POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:sesmark>
            $<TARGET_FILE_DIR:win32_form_host>)
find_program(SESMARK_XVFB_RUN xvfb-run)
find_program(SESMARK_IMPORT import)
if(SESMARK_XVFB_RUN AND SESMARK_IMPORT)
    add_test(NAME win32_forms
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32_forms.sh $<TARGET_FILE:win32_form_host>
                ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/win32_forms.txt
                ${CMAKE_CURRENT_BINARY_DIR}/win32_forms)
    set_tests_properties(win32_forms PROPERTIES TIMEOUT 300
        ENVIRONMENT "WINE=${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
    message(STATUS "win32_forms test left out: xvfb-run or ImageMagick's import is missing")
endif()
