# The rig's own Windows programs, built with mingw-w64 for the end-to-end runs
# under Wine, into OUT_DIR: the box reader (boxreader.c) that plays the user at
# the boxes and makes the desktop's requests, the screen-reader client
# (accreader.c), and for the planted-library case the library planted under
# every name the program may load (planted.c, its exports from dlls.inc) and
# its control, a program that imports one of them plainly (control.c).
#
#   tessaloom_wine_tools(OUT_DIR)   sets tessaloom_boxreader, tessaloom_accreader,
#                                   tessaloom_planted and tessaloom_control
#
# Linked statically: a Windows program that needs the compiler's DLLs fails
# under Wine without a word.
set(TESSALOOM_WINE_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tessaloom_wine_tool output what)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;FLAGS;LIBS;DEPENDS")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TESSALOOM_E2E_MINGW_CC} -O2 -Wall -Wextra -Werror -static ${arg_FLAGS} -o ${output} ${arg_SOURCES}
            ${arg_LIBS}
    DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
    COMMENT "${what}"
    VERBATIM)
endfunction()

function(tessaloom_wine_tools out)
  find_program(TESSALOOM_E2E_MINGW_CC x86_64-w64-mingw32-gcc-posix REQUIRED)
  set(src ${TESSALOOM_WINE_TOOLS_DIR})
  file(MAKE_DIRECTORY ${out})
  tessaloom_wine_tool(${out}/boxreader.exe "Box reader for the Windows program under Wine"
    SOURCES ${src}/boxreader.c LIBS -luser32 DEPENDS ${src}/json_text.h)
  add_custom_target(e2e_boxreader ALL DEPENDS ${out}/boxreader.exe)
  tessaloom_wine_tool(${out}/accreader.exe "Screen-reader client for the Windows program under Wine"
    SOURCES ${src}/accreader.c FLAGS -municode LIBS -luuid -loleacc -loleaut32 -lole32 DEPENDS ${src}/json_text.h)
  add_custom_target(e2e_accreader ALL DEPENDS ${out}/accreader.exe)

  add_custom_command(
    OUTPUT ${out}/planted_exports.c ${out}/planted.def
    COMMAND ${TESSALOOM_PYTHON} ${src}/make_planted.py ${out}
    DEPENDS ${src}/make_planted.py ${CMAKE_SOURCE_DIR}/platform/win32/dlls.inc
            ${CMAKE_SOURCE_DIR}/tests/support/program_dlls.py
    COMMENT "Exports of the planted library"
    VERBATIM)
  tessaloom_wine_tool(${out}/planted.dll "Planted library for the end-to-end case under Wine"
    SOURCES ${src}/planted.c ${out}/planted_exports.c ${out}/planted.def FLAGS -shared)
  tessaloom_wine_tool(${out}/control.exe "Control program of the planted-library case"
    SOURCES ${src}/control.c FLAGS -mwindows -municode LIBS -lversion)
  add_custom_target(e2e_planted ALL DEPENDS ${out}/planted.dll ${out}/control.exe)

  set(tessaloom_boxreader ${out}/boxreader.exe PARENT_SCOPE)
  set(tessaloom_accreader ${out}/accreader.exe PARENT_SCOPE)
  set(tessaloom_planted ${out}/planted.dll PARENT_SCOPE)
  set(tessaloom_control ${out}/control.exe PARENT_SCOPE)
endfunction()
