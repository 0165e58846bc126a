# pe_version_fixtures(TARGET OUT_DIR [PE32PLUS_ONLY] SCRIPT...) compiles each
# resource script into two PE files with mingw-w64's windres and ld:
# <name>.exe (PE32+, x86-64) and <name>-32.exe (PE32, i386), in OUT_DIR, all
# built by the custom target TARGET. With PE32PLUS_ONLY only <name>.exe is made
# (a 64-bit program's files, which have no 32-bit twin). A script <name>.py
# beside <name>.rc then changes each file in place: what no resource compiler
# writes (a malformed length, say).
find_program(TESSALOOM_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(TESSALOOM_PE64_LD x86_64-w64-mingw32-ld REQUIRED)
find_program(TESSALOOM_PE32_LD i686-w64-mingw32-ld REQUIRED)

function(pe_version_fixtures target out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PE32PLUS_ONLY" "" "")
  # file name suffix|windres target|linker|linker emulation
  set(variants "|pe-x86-64|${TESSALOOM_PE64_LD}|i386pep")
  if(NOT arg_PE32PLUS_ONLY)
    list(APPEND variants "-32|pe-i386|${TESSALOOM_PE32_LD}|i386pe")
  endif()
  file(MAKE_DIRECTORY ${out})
  set(fixtures)
  foreach(script ${arg_UNPARSED_ARGUMENTS})
    get_filename_component(name ${script} NAME_WLE)
    get_filename_component(dir ${script} DIRECTORY)
    set(patch)
    set(patch_depends)
    if(EXISTS ${dir}/${name}.py)
      set(patch_depends ${dir}/${name}.py)
    endif()
    foreach(variant ${variants})
      string(REPLACE "|" ";" fields "${variant}")
      list(GET fields 0 suffix)
      list(GET fields 1 machine)
      list(GET fields 2 linker)
      list(GET fields 3 emulation)
      set(file ${name}${suffix})
      if(patch_depends)
        set(patch COMMAND /usr/bin/python3 ${patch_depends} ${out}/${file}.exe)
      endif()
      add_custom_command(
        OUTPUT ${out}/${file}.exe
        COMMAND ${TESSALOOM_WINDRES} --target=${machine} -O coff -i ${script} -o ${out}/${file}.o
        COMMAND ${linker} -m ${emulation} --subsystem windows -e 0 -s --no-insert-timestamp
                -o ${out}/${file}.exe ${out}/${file}.o
        COMMAND ${CMAKE_COMMAND} -E remove ${out}/${file}.o
        ${patch}
        DEPENDS ${script} ${patch_depends}
        COMMENT "Version fixture ${file}.exe"
        VERBATIM)
      list(APPEND fixtures ${out}/${file}.exe)
    endforeach()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${fixtures})
endfunction()
