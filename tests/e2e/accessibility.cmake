# What a person who cannot see the screen hears (accessibility.py): the splash
# read through AT-SPI while a server holds the program waiting, and under Wine
# the same through Microsoft Active Accessibility, with the value-change events
# and the box, by a client of the rig's (tests/support/wine/accreader.c).
# Included by CMakeLists.txt.
e2e_case_names(${CMAKE_CURRENT_SOURCE_DIR}/accessibility.py accessibility_cases)

foreach(name ${accessibility_cases})
  add_test(NAME e2e.a11y.${name}
    COMMAND ${refservice}/enter-session --service-host ${TESSALOOM_SERVICE_HOST}
            ${CMAKE_CURRENT_BINARY_DIR}/work/a11y.${name} --
            ${TESSALOOM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/accessibility.py --case ${name}
            --binary $<TARGET_FILE:VLQDownloader> --products ${products_dir})
  set_tests_properties(e2e.a11y.${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()

if(TESSALOOM_WINDOWS_EXE)
  foreach(name ${accessibility_cases})
    add_test(NAME e2e-wine.a11y.${name}
      COMMAND ${refservice}/enter-session --service-host ${TESSALOOM_WINDOWS_SERVICE_HOST}
              ${wine_dir}/work/a11y.${name} --
              ${TESSALOOM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/accessibility.py --wine --case ${name}
              --binary ${TESSALOOM_WINDOWS_EXE} --products ${products_dir}
              --template ${template} --boxreader ${boxreader} --accreader ${accreader})
    set_tests_properties(e2e-wine.a11y.${name} PROPERTIES TIMEOUT 300 LABELS e2e-wine
                         FIXTURES_REQUIRED e2e_wine_template)
  endforeach()
endif()
