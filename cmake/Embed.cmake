# embed_files(target file...) makes a static library that carries each file as a
# byte array, declared in the generated header "embedded/<name>.h" as
#   extern const unsigned char k<Name>[]; extern const size_t k<Name>Size;
# where <Name> is the file name in CamelCase without punctuation (splash.png -> SplashPng).
function(embed_files target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(sources)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "[^A-Za-z0-9]+" ";" parts ${name})
    set(symbol "k")
    foreach(part ${parts})
      string(SUBSTRING ${part} 0 1 first)
      string(SUBSTRING ${part} 1 -1 rest)
      string(TOUPPER ${first} first)
      string(APPEND symbol ${first}${rest})
    endforeach()
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" base ${name})
    set(source ${out_dir}/${base}.cpp)
    add_custom_command(OUTPUT ${source} ${out_dir}/${base}.h
      COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DSYMBOL=${symbol}
              -DSOURCE=${source} -DHEADER=${out_dir}/${base}.h
              -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
      DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
      VERBATIM)
    list(APPEND sources ${source})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
