# pe_version_fixtures(TARGET OUT_DIR SCRIPT...) compiles each resource script
# into two PE files with mingw-w64's windres and ld: <name>.exe (PE32+, x86-64)
# and <name>-32.exe (PE32, i386), in OUT_DIR, all built by the custom target TARGET.
# A script <name>.py beside <name>.rc then changes each file in place: what no
# resource compiler writes (a malformed length, say).
find_program(TESSALOOM_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(TESSALOOM_PE64_LD x86_64-w64-mingw32-ld REQUIRED)
find_program(TESSALOOM_PE32_LD i686-w64-mingw32-ld REQUIRED)

function(pe_version_fixtures target out)
  file(MAKE_DIRECTORY ${out})
  set(fixtures)
  foreach(script ${ARGN})
    get_filename_component(name ${script} NAME_WE)
    get_filename_component(dir ${script} DIRECTORY)
    set(patch)
    set(patch_depends)
    if(EXISTS ${dir}/${name}.py)
      set(patch_depends ${dir}/${name}.py)
    endif()
    # name, windres target, linker, linker emulation
    foreach(variant "${name};pe-x86-64;${TESSALOOM_PE64_LD};i386pep" "${name}-32;pe-i386;${TESSALOOM_PE32_LD};i386pe")
      list(GET variant 0 file)
      list(GET variant 1 machine)
      list(GET variant 2 linker)
      list(GET variant 3 emulation)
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
