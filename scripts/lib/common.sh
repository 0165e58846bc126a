# What more than one of the project's shell scripts needs; they source it by
# their own place in the tree and take the checkout's root from here:
#
#   . "$(dirname "$0")/lib/common.sh"                   (scripts/)
#   . "$(dirname "$0")/../scripts/lib/common.sh"        (bench/)
#
# Every script keeps its usage in the comment block under its shebang, which
# is what its --help prints.

# The root of the checkout, the one way every script finds it.
tessaloom_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A line on stderr in the running script's name; die ends the script with it.
say() { echo "$(basename "$0"): $*" >&2; }
die() { say "error: $*"; exit 1; }

# Prints the comment block that follows the shebang of the running script,
# without the comment marks, however long the block is.
script_help() {
  local line
  {
    IFS= read -r line
    while IFS= read -r line && [[ $line == '#'* ]]; do
      line=${line#'#'}
      printf '%s\n' "${line#' '}"
    done
  } <"$0"
}

# Installs those of the Debian packages named that are not installed yet,
# with sudo unless root. No service starts or stops while they install
# (lib/without-service-starts), so that a package that brings one (nginx)
# neither starts it nor touches one the machine runs.
install_missing() { # PACKAGE...
  local installed p missing=() sudo_cmd=()
  installed=$(dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null || true)
  for p; do
    grep -qxF "install ok installed $p" <<<"$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  say "installing ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo_cmd[@]}" "$tessaloom_root/scripts/lib/without-service-starts" \
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Builds bench/bare's bare_splash.exe, the bare toolkit program the Windows
# program is measured against, as scripts/build-windows builds the program:
# the same toolchain, build type and libraries (PREFIX, from
# scripts/windows-deps). A folder built against another prefix is started afresh.
build_bare_windows() { # BUILD_DIR PREFIX
  configure_windows "$tessaloom_root/bench/bare" "$1" "$2" >/dev/null
  cmake --build "$1" >/dev/null
}

# The value of NAME in the CMake cache of BUILD_DIR; nothing when the folder
# was never configured or the cache has no such entry.
cmake_cache_value() { # BUILD_DIR NAME
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
}

# --- build folders --------------------------------------------------------------
# Each kind of build folder is configured by one function here, so that the
# scripts that share a folder configure it alike (a folder configured otherwise
# is configured again, or keeps what the other configure found). Arguments
# after the folders go to cmake.

# The Windows program, where scripts/build-windows leaves it.
windows_exe() {
  echo "${TESSALOOM_DIST_DIR:-$tessaloom_root/dist}/VLQDownloader.exe"
}

# A Linux build of SOURCE (the project, or bench/bare) in BUILD: Ninja,
# optimised with debug information.
configure_linux() { # SOURCE BUILD [CMAKE_ARG...]
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${@:3}"
}

# The project's Linux build as the full test run has it: with the end-to-end
# runs of the Windows program, and so the box reader they use.
configure_linux_with_exe() { # BUILD [CMAKE_ARG...]
  configure_linux "$tessaloom_root" "$1" -DTESSALOOM_WINDOWS_EXE="$(windows_exe)" "${@:2}"
}

# The project under the address and undefined-behaviour sanitizers, with the
# libFuzzer targets: a clang build of its own.
configure_sanitized() { # BUILD [CMAKE_ARG...]
  configure_linux "$tessaloom_root" "$1" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSALOOM_FUZZ=ON "${@:2}"
}

# Makes BUILD a folder for the Windows libraries in PREFIX: a folder last
# configured against another prefix (a build of other library versions or
# options) is emptied first, since what CMake found there would be linked with
# the new one. The folder names its prefix whole in .tessaloom-prefix.
claim_for_prefix() { # BUILD PREFIX
  if [ -d "$1" ] && [ "$(cat "$1/.tessaloom-prefix" 2>/dev/null)" != "$2" ]; then
    rm -rf "$1"
  fi
  mkdir -p "$1"
  printf '%s\n' "$2" >"$1/.tessaloom-prefix"
}

# A Windows build of SOURCE (the project, or bench/bare) in BUILD as the
# program is built: mingw-w64, small, against the libraries in PREFIX.
configure_windows() { # SOURCE BUILD PREFIX [CMAKE_ARG...]
  claim_for_prefix "$2" "$3"
  cmake -S "$1" -B "$2" -G Ninja --toolchain "$tessaloom_root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DTESSALOOM_MSW_PREFIX="$3" "${@:4}"
}

# The web-service host compiled into the program of the first of the build
# folders that names one.
service_host() { # BUILD_DIR...
  local dir host
  for dir; do
    host=$(cmake_cache_value "$dir" TESSALOOM_SERVICE_HOST)
    if [ -n "$host" ]; then
      echo "$host"
      return 0
    fi
  done
  say "no TESSALOOM_SERVICE_HOST in the CMake cache of $*"
  return 1
}

# Runs a command in a private session of the rig (enter-session ARGS) with the
# session's own chatter kept off stderr: the bus daemon's notices, the
# accessibility registry's, and X clients told that the private server went.
# Its stdout stays the caller's; it returns the command's exit status once the
# filter has passed on the last line.
enter_session() {
  {
    "$tessaloom_root/tests/support/rig/refservice/enter-session" "$@" 2>&1 1>&3 3>&- |
      { grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon' -e '^X connection to' || true; } >&2 3>&-
    return "${PIPESTATUS[0]}"
  } 3>&1
}
