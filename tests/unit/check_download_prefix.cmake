# Which download prefixes the configure takes: each value is checked in a
# cmake process of its own, as a configure would check it, and must pass or
# fail as its row says.
#   cmake -DSOURCE_DIR=<repository> -P check_download_prefix.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED PREFIX)
  include(${SOURCE_DIR}/cmake/DownloadPrefix.cmake)
  tessaloom_check_download_prefix("${PREFIX}")
  return()
endif()

set(taken
  ""
  "https://downloads.example.com/corvellan/"
  "http://downloads.example.com/"
  "HTTPS://Downloads.Example.com:8443/a/b-c_d.e~f/"
  "http://localhost:80/dl/")
set(refused
  "downloads.example.com/corvellan/"
  "ftp://downloads.example.com/corvellan/"
  "https://downloads.example.com/corvellan"
  "https://downloads.example.com"
  "https:///corvellan/"
  "https://user@downloads.example.com/corvellan/"
  "https://downloads.example.com/corvellan/?v=1/"
  "https://downloads.example.com/corvellan/#top/"
  "https://downloads.example.com/cor%2Fvellan/"
  "https://downloads.example.com/corvellan/../"
  "https://downloads.example.com/./corvellan/"
  "https://downloads.example.com:0/corvellan/"
  "https://downloads.example.com:65536/corvellan/"
  "https://downloads.example.com:/corvellan/"
  "https://downloads.example.com\\corvellan/"
  "https://downloads.example.com/cor vellan/"
  "https://-downloads.example.com/corvellan/")

set(failures "")
foreach(expected taken refused)
  foreach(prefix IN LISTS ${expected})
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPREFIX=${prefix}
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
    if(expected STREQUAL "taken" AND NOT result EQUAL 0)
      string(APPEND failures "refused \"${prefix}\": ${said}\n")
    elseif(expected STREQUAL "refused" AND result EQUAL 0)
      string(APPEND failures "took \"${prefix}\"\n")
    elseif(expected STREQUAL "refused" AND NOT said MATCHES "TESSALOOM_DOWNLOAD_PREFIX")
      string(APPEND failures "refused \"${prefix}\" without naming the setting: ${said}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
