# The program held in each of its network waits while the desktop goes on
# around it (waits.py): repaints, input, two screen readers, and the requests
# that end the run, on Linux and against the Windows program under Wine.
# Included by CMakeLists.txt.
e2e_case_names_with(${CMAKE_CURRENT_SOURCE_DIR}/waits.py --list waits_cases)
foreach(name ${waits_cases})
  add_test(NAME e2e.waits.${name}
    COMMAND ${refservice}/enter-session --service-host ${TESSALOOM_SERVICE_HOST}
            ${CMAKE_CURRENT_BINARY_DIR}/work/waits.${name} --
            ${TESSALOOM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/waits.py --case ${name}
            --binary $<TARGET_FILE:VLQDownloader> --products ${products_dir})
  set_tests_properties(e2e.waits.${name} PROPERTIES TIMEOUT 600 LABELS e2e)
endforeach()

if(TESSALOOM_WINDOWS_EXE)
  e2e_case_names_with(${CMAKE_CURRENT_SOURCE_DIR}/waits.py --list-wine waits_wine_cases)
  foreach(name ${waits_wine_cases})
    add_test(NAME e2e-wine.waits.${name}
      COMMAND ${refservice}/enter-session --service-host ${TESSALOOM_WINDOWS_SERVICE_HOST}
              ${wine_dir}/work/waits.${name} --
              ${TESSALOOM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/waits.py --wine --case ${name}
              --binary ${TESSALOOM_WINDOWS_EXE} --products ${products_dir}
              --template ${template} --boxreader ${boxreader} --accreader ${accreader})
    set_tests_properties(e2e-wine.waits.${name} PROPERTIES TIMEOUT 600 LABELS e2e-wine
                         FIXTURES_REQUIRED e2e_wine_template)
  endforeach()
endif()
