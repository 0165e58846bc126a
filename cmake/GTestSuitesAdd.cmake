# Read by CTest for each program tessaloom_gtest_suites (GTestSuites.cmake)
# names: lists the program's suites when it has changed since the last
# listing, and adds their entries.
function(tessaloom_quoted out)
  set(text "")
  foreach(word ${ARGN})
    string(APPEND text " [==[${word}]==]")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${tessaloom_list_file}" OR "${tessaloom_program}" IS_NEWER_THAN "${tessaloom_list_file}" OR
   "${tessaloom_settings_file}" IS_NEWER_THAN "${tessaloom_list_file}")
  execute_process(COMMAND ${tessaloom_lister} ${tessaloom_program} --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  # Suite lines start in the first column and end in a dot (a parameterised
  # suite adds a comment after it); test lines are indented.
  string(REPLACE "\r" "" listing "${listing}")
  string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n]*\\." suites "${listing}")
  tessaloom_quoted(command ${tessaloom_command} ${tessaloom_program})
  if(NOT status EQUAL 0 OR NOT suites)
    # In the place of the suites an entry that fails, saying why; nothing is
    # kept, so the next run lists again.
    add_test(${tessaloom_name}.listing ${tessaloom_cmake} -E echo "cannot list the suites of ${tessaloom_program} (${status}): ${listing}${errors}")
    set_tests_properties(${tessaloom_name}.listing PROPERTIES ${tessaloom_properties} WILL_FAIL TRUE)
    return()
  endif()
  tessaloom_quoted(properties ${tessaloom_properties} FAIL_REGULAR_EXPRESSION ${tessaloom_fails})
  set(entries "")
  foreach(suite ${suites})
    string(STRIP "${suite}" suite)
    string(REGEX REPLACE "\\.$" "" suite "${suite}")
    list(FIND tessaloom_exclude "${suite}" excluded)
    if(NOT excluded EQUAL -1)
      continue()
    endif()
    string(REPLACE "/" "." entry "${tessaloom_name}.${suite}")
    string(APPEND entries "add_test([==[${entry}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
                          "set_tests_properties([==[${entry}]==] PROPERTIES${properties})\n")
  endforeach()
  file(WRITE "${tessaloom_list_file}" "${entries}")
endif()
include("${tessaloom_list_file}")
