# The maker's download prefix (TESSALOOM_DOWNLOAD_PREFIX): empty, or an
# absolute http or https URL of a folder - a host, an optional port, a path
# that ends in "/" - and nothing else: no user information, query, fragment,
# escape or dot segment, which the program would read otherwise than its maker.
function(tessaloom_check_download_prefix prefix)
  if(prefix STREQUAL "")
    return()
  endif()
  set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  set(segment "[A-Za-z0-9._~!$&'()*+,;=:@-]*")
  if(NOT prefix MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://(${label}\\.)*${label}(:[0-9]+)?(/${segment})*/$")
    message(FATAL_ERROR "TESSALOOM_DOWNLOAD_PREFIX \"${prefix}\" is no http or https URL of a folder: "
                        "it needs a host, may name a port, and its path must end in \"/\" "
                        "(for example https://downloads.example.com/corvellan/)")
  endif()
  if(prefix MATCHES "/\\.\\.?/")
    message(FATAL_ERROR "TESSALOOM_DOWNLOAD_PREFIX \"${prefix}\" holds a \".\" or \"..\" segment")
  endif()
  if(prefix MATCHES "^[^:]+://[^/:]+:([0-9]+)/")
    if(CMAKE_MATCH_1 EQUAL 0 OR CMAKE_MATCH_1 GREATER 65535)
      message(FATAL_ERROR "TESSALOOM_DOWNLOAD_PREFIX \"${prefix}\" names no port")
    endif()
  endif()
endfunction()

# The prefix, compiled into a library of its own that the update check links: a
# program that names another prefix (the pinned one the end-to-end tests run)
# compiles update/downloadprefix.cpp itself, and the library's copy is then
# never taken.
function(tessaloom_download_prefix_definition target scope prefix)
  tessaloom_check_download_prefix("${prefix}")
  target_compile_definitions(${target} ${scope} TESSALOOM_DOWNLOAD_PREFIX="${prefix}")
endfunction()
