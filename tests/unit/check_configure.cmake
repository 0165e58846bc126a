# The whole project configured: a bad web-service host or download prefix
# fails the configure, naming the setting, before any build file is written;
# a good host is compiled into utilities/net/servicehost.cpp and no other
# file, so that naming another host compiles that one file again.
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator> -P check_configure.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(failures "")

foreach(row "TESSALOOM_SERVICE_HOST|http://ws.example.com"
            "TESSALOOM_DOWNLOAD_PREFIX|downloads.example.com/corvellan/")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 setting)
  list(GET row 1 value)
  set(build ${WORK_DIR}/${setting})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -D${setting}=${value}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
  if(result EQUAL 0)
    string(APPEND failures "the configure took ${setting}=${value}\n")
  elseif(NOT said MATCHES "${setting} \"${value}\"")
    string(APPEND failures "the configure refused ${setting}=${value} without naming it: ${said}\n")
  endif()
  if(EXISTS ${build}/build.ninja OR EXISTS ${build}/Makefile)
    string(APPEND failures "the configure refused ${setting}=${value} but wrote build files\n")
  endif()
endforeach()

set(host probe-host.tessaloom.example)
set(build ${WORK_DIR}/good)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                        -DTESSALOOM_SERVICE_HOST=${host} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
if(NOT result EQUAL 0)
  string(APPEND failures "the configure refused TESSALOOM_SERVICE_HOST=${host}: ${said}\n")
else()
  file(READ ${build}/compile_commands.json commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  set(naming "")
  foreach(i RANGE ${last})
    string(JSON command GET "${commands}" ${i} command)
    string(JSON source GET "${commands}" ${i} file)
    if(command MATCHES "${host}")
      list(APPEND naming ${source})
    endif()
  endforeach()
  if(NOT naming STREQUAL "${SOURCE_DIR}/utilities/net/servicehost.cpp")
    string(APPEND failures "the host is compiled into [${naming}], not utilities/net/servicehost.cpp alone "
                           "(of ${count} files)\n")
  endif()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
