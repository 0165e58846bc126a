# Which values of the build's settings a configure takes: each value is checked
# in a cmake process of its own, as a configure checks it, and must pass or
# fail as its row says; a refusal names the setting.
#   cmake -DSOURCE_DIR=<repository> -DSETTING=<setting> -P check_build_settings.cmake
# SETTING is TESSALOOM_DOWNLOAD_PREFIX or TESSALOOM_SERVICE_HOST.
cmake_minimum_required(VERSION 3.25)
set(TESSALOOM_DOWNLOAD_PREFIX_check DownloadPrefix tessaloom_check_download_prefix)
set(TESSALOOM_SERVICE_HOST_check ServiceHost tessaloom_check_service_host)
if(NOT DEFINED ${SETTING}_check)
  message(FATAL_ERROR "no rows for the setting \"${SETTING}\"")
endif()
list(GET ${SETTING}_check 0 module)
list(GET ${SETTING}_check 1 check)
# One value, handed over in the environment: a -D value loses its trailing
# white space, which a value from a cache file keeps.
if(CHILD)
  include(${SOURCE_DIR}/cmake/${module}.cmake)
  cmake_language(CALL ${check} "$ENV{TESSALOOM_CHECKED_VALUE}")
  return()
endif()

set(TESSALOOM_DOWNLOAD_PREFIX_taken
  ""
  "https://downloads.example.com/corvellan/"
  "http://downloads.example.com/"
  "HTTPS://Downloads.Example.com:8443/a/b-c_d.e~f/"
  "http://localhost:80/dl/")
set(TESSALOOM_DOWNLOAD_PREFIX_refused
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

string(REPEAT "a" 63 label63)
string(REPEAT "b" 63 b63)
string(REPEAT "c" 61 c61)
string(REPEAT "c" 62 c62)
set(name253 "${b63}.${b63}.${b63}.${c61}")
set(name254 "${b63}.${b63}.${b63}.${c62}")
# Host names: DNS names in either letter case, with a closing dot or not, at
# the lengths' limits; IPv4 addresses in their plain form.
set(TESSALOOM_SERVICE_HOST_taken
  "updates.tessaloom.example"
  "ws.example.com"
  "WS.Example.COM"
  "localhost"
  "ws.example.com."
  "a-b.c--d.example"
  "3com.example"
  "xn--bcher-kva.example"
  "${label63}.example"
  "${name253}"
  "${name253}."
  "192.0.2.10"
  "127.0.0.1"
  "0.0.0.0"
  "255.255.255.255")
# What a URL carries around its host, a label out of shape, a name too long,
# and numbers a resolver would read as another address.
set(TESSALOOM_SERVICE_HOST_refused
  ""
  "http://ws.example.com"
  "https://ws.example.com/"
  "ws.example.com:80"
  "ws.example.com/zqdb.asmx"
  "user@ws.example.com"
  "user:secret@ws.example.com"
  " ws.example.com"
  "ws.example.com "
  "ws.exa mple.com"
  "ws.example.com\t"
  "ws.example.com\n"
  "ws_example.com"
  "ws.example.com?x=1"
  "ws.example.com#top"
  "wéb.example.com"
  "-ws.example.com"
  "ws-.example.com"
  "ws..example.com"
  ".ws.example.com"
  "ws.example.com.."
  "."
  "${label63}a.example"
  "${name254}"
  "ws.example.123"
  "123"
  "1.2.3"
  "1.2.3.4.5"
  "256.1.1.1"
  "1.2.3.999"
  "010.0.0.1"
  "1.2.3.4."
  "0x7f000001"
  "0x7f.0.0.1"
  "::1"
  "[::1]")

set(failures "")
foreach(expected taken refused)
  foreach(value IN LISTS ${SETTING}_${expected})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "TESSALOOM_CHECKED_VALUE=${value}"
                            ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DSETTING=${SETTING} -DCHILD=ON
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
    if(expected STREQUAL "taken" AND NOT result EQUAL 0)
      string(APPEND failures "refused \"${value}\": ${said}\n")
    elseif(expected STREQUAL "refused" AND result EQUAL 0)
      string(APPEND failures "took \"${value}\"\n")
    elseif(expected STREQUAL "refused" AND NOT said MATCHES "${SETTING}")
      string(APPEND failures "refused \"${value}\" without naming the setting: ${said}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
