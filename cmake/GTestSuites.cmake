# tessaloom_gtest_suites(TARGET NAME [EXCLUDE suite...] [PROPERTIES name value...])
#
# Registers one CTest entry per test suite of the GoogleTest program TARGET,
# named NAME.<suite> (an instantiated suite Prefix/Suite as NAME.Prefix.Suite),
# that runs the program through its emulator with --gtest_filter=<suite>.*;
# the suites in EXCLUDE get none. Every process costs a start-up (the toolkit,
# an X server, a web server, Wine), so one process per suite keeps their count
# down while every entry still names what it holds. The suites are listed by
# the program itself (under Wine through CMAKE_CROSSCOMPILING_EMULATOR; with no
# display, web server or network namespace), when CTest starts, and again only
# once the program has changed. Every entry fails on a failed test
# and on a run of no test at all (TESSALOOM_GTEST_FAILS).
function(tessaloom_gtest_suites target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;PROPERTIES")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(command "")
  foreach(word ${emulator})
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(lister "")
  foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
    string(APPEND lister " [==[${word}]==]")
  endforeach()
  set(properties "")
  foreach(word ${arg_PROPERTIES})
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(tessaloom_program [==[$<TARGET_FILE:${target}>]==])
set(tessaloom_name [==[${name}]==])
set(tessaloom_exclude ${arg_EXCLUDE})
set(tessaloom_command${command})
set(tessaloom_lister${lister})
set(tessaloom_properties${properties})
set(tessaloom_fails [==[${TESSALOOM_GTEST_FAILS}]==])
set(tessaloom_cmake [==[${CMAKE_COMMAND}]==])
set(tessaloom_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(tessaloom_settings_file [==[${include_file}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/GTestSuitesAdd.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
