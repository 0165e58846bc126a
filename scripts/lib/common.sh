# What more than one of the project's shell scripts needs; they source it:
#
#   . "$(dirname "$0")/lib/common.sh"
#
# Every script keeps its usage in the comment block under its shebang, which
# is what its --help prints.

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
# with sudo unless root.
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
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Builds bench/bare's bare_splash.exe, the bare toolkit program the Windows
# program is measured against, as scripts/build-windows builds the program:
# the same toolchain, build type and libraries (PREFIX, from
# scripts/windows-deps). A folder built against another prefix is started afresh.
build_bare_windows() { # BUILD_DIR PREFIX
  local dir=$1 prefix=$2
  if [ -d "$dir" ] && [ "$(cat "$dir/.tessaloom-prefix" 2>/dev/null)" != "$prefix" ]; then
    rm -rf "$dir"
  fi
  cmake -S "$tessaloom_root/bench/bare" -B "$dir" -G Ninja \
    --toolchain "$tessaloom_root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DTESSALOOM_MSW_PREFIX="$prefix" >/dev/null
  cmake --build "$dir" >/dev/null
  echo "$prefix" >"$dir/.tessaloom-prefix"
}

# The value of NAME in the CMake cache of BUILD_DIR; nothing when the folder
# was never configured or the cache has no such entry.
cmake_cache_value() { # BUILD_DIR NAME
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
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
