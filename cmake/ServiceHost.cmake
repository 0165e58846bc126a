# The maker's web-service host (TESSALOOM_SERVICE_HOST): a host name and
# nothing else, since the program writes it into the request's Host line and
# the web methods' namespace and resolves it for port 80. Either a DNS name
# (labels of letters, digits and hyphens, none starting or ending with a
# hyphen, 63 characters at most each and 253 in all, a closing dot or not,
# the last label not all digits) or an IPv4 address as four decimal numbers
# up to 255 without leading zeros. Any other spelling a resolver would read as
# an address ("010.0.0.1" in octal, "1.2.3", "0x7f000001") is refused.
function(tessaloom_check_service_host host)
  set(what "TESSALOOM_SERVICE_HOST \"${host}\" is no host name")
  set(example "give the host alone, for example ws.example.com")
  if(host STREQUAL "")
    message(FATAL_ERROR "TESSALOOM_SERVICE_HOST is empty: ${example}")
  endif()
  # What a URL carries around its host, named, so that the message says what to take away.
  if(host MATCHES "://")
    message(FATAL_ERROR "${what}: it holds a scheme; ${example}")
  elseif(host MATCHES "@")
    message(FATAL_ERROR "${what}: it holds user information; ${example}")
  elseif(host MATCHES "[ \t\r\n]")
    message(FATAL_ERROR "${what}: it holds white space; ${example}")
  elseif(host MATCHES ":.*:")
    message(FATAL_ERROR "${what}: it is an IPv6 address, which the program does not reach; ${example}")
  elseif(host MATCHES ":")
    message(FATAL_ERROR "${what}: it holds a port (the program always uses 80); ${example}")
  elseif(host MATCHES "/")
    message(FATAL_ERROR "${what}: it holds a path; ${example}")
  elseif(NOT host MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "${what}: a host name has letters, digits, hyphens and dots only")
  endif()

  string(REGEX REPLACE "\\.$" "" name "${host}")
  if(name STREQUAL "" OR name MATCHES "^\\.|\\.\\.")
    message(FATAL_ERROR "${what}: it has an empty label")
  endif()
  string(REPLACE "." ";" labels "${name}")

  # Every label a number (decimal, octal or hexadecimal, as inet_aton reads
  # them): an address, taken only in its one plain form.
  set(numeric TRUE)
  foreach(label IN LISTS labels)
    if(NOT label MATCHES "^([0-9]+|0[xX][0-9A-Fa-f]*)$")
      set(numeric FALSE)
    endif()
  endforeach()
  if(numeric)
    set(number "(0|[1-9][0-9]?[0-9]?)")
    if(NOT host MATCHES "^${number}\\.${number}\\.${number}\\.${number}$")
      message(FATAL_ERROR "${what}: read as an IPv4 address, it must be four decimal numbers "
                          "without leading zeros (for example 192.0.2.10)")
    endif()
    foreach(part ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
      if(part GREATER 255)
        message(FATAL_ERROR "${what}: ${part} is past 255 in an IPv4 address")
      endif()
    endforeach()
    return()
  endif()

  string(LENGTH "${name}" length)
  if(length GREATER 253)
    message(FATAL_ERROR "${what}: it has ${length} characters, past the 253 of a DNS name")
  endif()
  foreach(label IN LISTS labels)
    string(LENGTH "${label}" length)
    if(length GREATER 63)
      message(FATAL_ERROR "${what}: its label \"${label}\" has ${length} characters, past 63")
    elseif(NOT label MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$")
      message(FATAL_ERROR "${what}: its label \"${label}\" starts or ends with a hyphen")
    endif()
  endforeach()
  list(GET labels -1 last)
  if(last MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${what}: its last label is all digits, which no DNS name's is")
  endif()
endfunction()

# The host, compiled into a library of its own (tessaloom_service_host, which
# the utilities link): changing it compiles that one file again.
function(tessaloom_service_host_definition target scope host)
  tessaloom_check_service_host("${host}")
  target_compile_definitions(${target} ${scope} TESSALOOM_SERVICE_HOST="${host}")
endfunction()
