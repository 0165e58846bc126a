# How a Windows program of ours is linked (included by the top-level
# CMakeLists.txt for a Windows build).
#
# The libraries of platform/win32/dlls.inc marked Delayed are delay-loaded:
# the loader does not load them before the program's first instruction, which
# would search the program's folder for them first; they are loaded at their
# first call, after the entry point (platform/win32/entry.cpp) has restricted
# the search to System32. lld does it for the libraries -delayload names, when
# their import libraries have the short form that llvm-dlltool makes (here,
# from the exports of the system's import libraries): it fills the file's
# delay-import directory and keeps the addresses the run-time's delay-load
# helper writes at a first call in a writable section. (GNU dlltool's
# delay-load libraries keep them in import sections, which lld makes read-only:
# the first call would fault.)
set(TESSALOOM_DLL_LIST ${CMAKE_SOURCE_DIR}/platform/win32/dlls.inc)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALOOM_DLL_LIST})
set(TESSALOOM_DELAY_LOAD_DIR ${CMAKE_BINARY_DIR}/delay-load)

find_program(TESSALOOM_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
find_program(TESSALOOM_NM ${MINGW_TRIPLET}-nm REQUIRED)

file(STRINGS ${TESSALOOM_DLL_LIST} delayed REGEX "^TESSALOOM_DLL\\(\"[^\"]+\", Delayed\\)")
file(MAKE_DIRECTORY ${TESSALOOM_DELAY_LOAD_DIR})
set(TESSALOOM_DELAY_LOAD_OPTIONS "")
foreach(line ${delayed})
  string(REGEX REPLACE "^TESSALOOM_DLL\\(\"([^\"]+)\\.dll\".*" "\\1" name "${line}")
  find_library(import_lib_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  execute_process(COMMAND ${TESSALOOM_NM} -g --defined-only ${import_lib_${name}}
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "__imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(REMOVE_DUPLICATES imports)
  list(TRANSFORM imports REPLACE "^__imp_" "")
  list(JOIN imports "\n" exports)
  set(def ${TESSALOOM_DELAY_LOAD_DIR}/${name}.def)
  file(WRITE ${def} "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${TESSALOOM_LLVM_DLLTOOL} -m i386:x86-64 -d ${name}.def -l lib${name}.a
                  WORKING_DIRECTORY ${TESSALOOM_DELAY_LOAD_DIR} COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND TESSALOOM_DELAY_LOAD_OPTIONS -Wl,-Xlink=-delayload:${name}.dll)
endforeach()

# Links TARGET (a target of the top folder) as a program users start: its own
# entry point first, its own handler of uncaught exceptions taken before the
# C++ run-time's (platform/win32/terminate.cpp), the delay-loaded libraries
# through the import libraries above, found before the system's (their folder
# named relative to the build folder, where the link runs), and the file
# marked as aware of terminal servers (the system then maps no per-session
# folders for it).
# The two link maps beside the file are what scripts/exe-weight weighs it by:
# TARGET.map, every input section placed, with its size and its object, and
# TARGET.symbols.map, every symbol with the library its object came from.
# With CONSOLE, TARGET is a console program, and its entry point the one
# that starts the run-time's console start-up (platform/win32/console_entry.cpp).
file(RELATIVE_PATH TESSALOOM_DELAY_LOAD_LINK_DIR ${CMAKE_BINARY_DIR} ${TESSALOOM_DELAY_LOAD_DIR})
function(tessaloom_windows_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CONSOLE" "" "")
  set(entry TessaLoomEntry)
  if(arg_CONSOLE)
    set(entry TessaLoomConsoleEntry)
  endif()
  target_link_options(${target} BEFORE PRIVATE -L${TESSALOOM_DELAY_LOAD_LINK_DIR})
  target_link_options(${target} PRIVATE ${TESSALOOM_DELAY_LOAD_OPTIONS} -Wl,--entry=${entry} -Wl,--tsaware
                      -Wl,--undefined=_ZN9__gnu_cxx27__verbose_terminate_handlerEv
                      -Wl,-Map=$<TARGET_FILE_DIR:${target}>/${target}.map
                      -Wl,-Xlink=-map:$<TARGET_FILE_DIR:${target}>/${target}.symbols.map)
endfunction()
