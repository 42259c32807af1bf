# What both mingw-w64 toolchain files share, once they have named their
# processor and SESMARK_MINGW_TRIPLE: the posix threads flavour (std::thread
# and std::mutex through winpthread, which is linked statically with the C++
# runtime: the DLL needs no other DLL than the system's). See
# docs/building.md, "Windows".
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${SESMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SESMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SESMARK_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SESMARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The tests and examples run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
