# For a Windows build: the toolkit and the TLS library, static, from the prefix
# that scripts/windows-deps builds (-DTESSALOOM_MSW_PREFIX=<the prefix it prints>).
# Included before find_package(wxWidgets) and find_package(OpenSSL).
set(TESSALOOM_MSW_PREFIX "" CACHE PATH "Prefix of the Windows libraries (scripts/windows-deps)")
if(NOT EXISTS "${TESSALOOM_MSW_PREFIX}/bin/wx-config")
  message(FATAL_ERROR "Set TESSALOOM_MSW_PREFIX to the prefix scripts/windows-deps prints")
endif()
# The toolchain confines every search to the system's Windows folder.
list(APPEND CMAKE_FIND_ROOT_PATH ${TESSALOOM_MSW_PREFIX})
set(wxWidgets_CONFIG_EXECUTABLE ${TESSALOOM_MSW_PREFIX}/bin/wx-config)
set(wxWidgets_CONFIG_OPTIONS --static)
set(OPENSSL_ROOT_DIR ${TESSALOOM_MSW_PREFIX})
# Otherwise libcrypto lands after the system libraries it needs on the link line.
set(OPENSSL_USE_STATIC_LIBS TRUE)
enable_language(RC)

# Compiles RC_FILE into TARGET with the toolkit's resource include folders and
# definitions, and links TARGET with unused sections dropped and no symbols.
function(tessaloom_windows_resources target rc_file)
  target_sources(${target} PRIVATE ${rc_file})
  execute_process(COMMAND ${wxWidgets_CONFIG_EXECUTABLE} --static --rescomp
                  OUTPUT_VARIABLE rescomp OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(rescomp UNIX_COMMAND "${rescomp}")
  list(FILTER rescomp INCLUDE REGEX "^--include-dir|^-I|^--define|^-D")
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${rescomp}>)
  target_link_options(${target} PRIVATE -Wl,--gc-sections -s)
endfunction()

# The version information of the program NAME (the file NAME.exe), described
# as DESCRIPTION: NAME.version.rc in the build folder, which the program's own
# resource file includes.
function(tessaloom_version_resource name description)
  set(TESSALOOM_PROGRAM_NAME ${name})
  set(TESSALOOM_PROGRAM_DESCRIPTION ${description})
  configure_file(${CMAKE_SOURCE_DIR}/res/version.rc.in ${CMAKE_BINARY_DIR}/${name}.version.rc @ONLY)
endfunction()
