# Cross-compiles for 64-bit Windows with Debian's mingw-w64. The posix thread
# model is required: the win32 one has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Stack canaries and the run-time's checked string and memory calls (the
# latter only where optimising), for the program and every library it links:
# scripts/windows-deps builds the libraries with the flags of the same file,
# its first line. And no copy of the compiler's name in every object
# (-fno-ident), which the linker would keep: 32 bytes each, in a section that
# nothing refers to.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/hardening-flags.txt TESSALOOM_HARDENING LIMIT_COUNT 1)
set(CMAKE_C_FLAGS_INIT "${TESSALOOM_HARDENING} -fno-ident")
set(CMAKE_CXX_FLAGS_INIT "${TESSALOOM_HARDENING} -fno-ident")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the compiler's run-time libraries inside each executable, Windows (and
# Wine) cannot start it unless those DLLs sit beside it, and it fails silently.
# Linked by LLVM's lld: its --gc-sections drops every function nothing calls,
# where GNU ld keeps each function of every object it takes in (it keeps all
# unwind tables, and they name every function). Debian's compiler calls GNU ld
# by its full path and ignores -fuse-ld=lld, so a settings file of the driver
# (mingw-w64-lld.driver) names the linker.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -specs=${CMAKE_CURRENT_LIST_DIR}/mingw-w64-lld.driver")
