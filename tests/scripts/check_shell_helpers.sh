#!/usr/bin/env bash
# The helpers the project's shell scripts share (scripts/lib/common.sh): the
# checkout's root, whatever the folder and the path it is sourced from; every
# build folder's configure line, run through a real cmake against a project of
# the test's own, and the stale-prefix check that empties a folder configured
# against other libraries; a value read from a build folder's CMake cache,
# exactly the entry named; the service host from the first build folder that
# names one, and a clear error when none does; and a private session whose
# chatter is kept off the command's output (a real accessibility registry
# started in it included) while the command's own lines and exit status come
# through.
#
#   check_shell_helpers.sh SOURCE_ROOT
set -uo pipefail
source_root=$(cd "$1" && pwd)
. "$source_root/scripts/lib/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# folder to start from | path to common.sh from there
while IFS='|' read -r from path; do
  got=$(cd "$source_root/$from" && bash -c '. "$1" && echo "$tessaloom_root"' _ "$path") ||
    fail "sourcing $path from $from failed"
  [ "$got" = "$source_root" ] || fail "sourced as $path from $from, the root is '$got', not $source_root"
done <<ROWS
.|scripts/lib/common.sh
.|./scripts/../scripts/lib/common.sh
scripts|lib/common.sh
tests/wine|../../scripts/lib/common.sh
bench|../scripts/lib/common.sh
tests|$source_root/scripts/lib/common.sh
ROWS

# The configure lines, each against a project of the test's own (it only
# configures) in a tree that stands for the checkout.
tree=$work/tree
mkdir -p "$tree/cmake" "$tree/project"
cp "$source_root/cmake/mingw-w64-x86_64.cmake" "$source_root/cmake/hardening-flags.txt" "$tree/cmake/"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\n' >"$tree/CMakeLists.txt"
cp "$tree/CMakeLists.txt" "$tree/project/"
(
  tessaloom_root=$tree
  unset TESSALOOM_DIST_DIR
  configured() { # BUILD NAME=VALUE...: the CMake cache holds each value
    local build=$1 pair
    shift
    for pair; do
      [ "$(cmake_cache_value "$build" "${pair%%=*}")" = "${pair#*=}" ] ||
        fail "$(basename "$build"): ${pair%%=*} is '$(cmake_cache_value "$build" "${pair%%=*}")', not '${pair#*=}'"
    done
  }
  configure_linux "$tree/project" "$work/linux" -DEXTRA=1 >/dev/null 2>&1 || fail "configure_linux failed"
  configured "$work/linux" CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=RelWithDebInfo EXTRA=1 \
    CMAKE_HOME_DIRECTORY="$tree/project"
  configure_linux_with_exe "$work/with-exe" >/dev/null 2>&1 || fail "configure_linux_with_exe failed"
  configured "$work/with-exe" CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=RelWithDebInfo \
    TESSALOOM_WINDOWS_EXE="$tree/dist/VLQDownloader.exe" CMAKE_HOME_DIRECTORY="$tree"
  TESSALOOM_DIST_DIR=$work/elsewhere configure_linux_with_exe "$work/with-exe-elsewhere" >/dev/null 2>&1 ||
    fail "configure_linux_with_exe with TESSALOOM_DIST_DIR failed"
  configured "$work/with-exe-elsewhere" TESSALOOM_WINDOWS_EXE="$work/elsewhere/VLQDownloader.exe"
  [ "$(TESSALOOM_DIST_DIR=$work/elsewhere windows_exe)" = "$work/elsewhere/VLQDownloader.exe" ] ||
    fail "windows_exe does not follow TESSALOOM_DIST_DIR"
  configure_sanitized "$work/sanitized" >/dev/null 2>&1 || fail "configure_sanitized failed"
  configured "$work/sanitized" CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=RelWithDebInfo CMAKE_C_COMPILER=clang \
    CMAKE_CXX_COMPILER=clang++ TESSALOOM_FUZZ=ON CMAKE_HOME_DIRECTORY="$tree"
  configure_windows "$tree/project" "$work/windows" /prefix/a -DEXTRA=2 >/dev/null 2>&1 ||
    fail "configure_windows failed"
  configured "$work/windows" CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=MinSizeRel TESSALOOM_MSW_PREFIX=/prefix/a \
    CMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-w64-x86_64.cmake" EXTRA=2

  # A folder keeps what it holds for the prefix it names, and is emptied for
  # another, or when it names none.
  # folder's prefix before (- none, / no folder) | prefix asked for | kept
  while IFS='|' read -r before asked kept; do
    build=$work/claim-$before-${asked//\//}
    if [ "$before" != / ]; then
      mkdir -p "$build"
      touch "$build/built-before"
      [ "$before" = - ] || echo "/prefix/$before" >"$build/.tessaloom-prefix"
    fi
    claim_for_prefix "$build" "/prefix/$asked"
    [ "$(cat "$build/.tessaloom-prefix" 2>/dev/null)" = "/prefix/$asked" ] ||
      fail "claim_for_prefix $before -> $asked: the folder does not name /prefix/$asked"
    if [ "$kept" = yes ] && [ ! -e "$build/built-before" ]; then
      fail "claim_for_prefix $before -> $asked emptied the folder"
    elif [ "$kept" = no ] && [ -e "$build/built-before" ]; then
      fail "claim_for_prefix $before -> $asked kept what was built against another prefix"
    fi
  done <<'ROWS'
a|a|yes
a|b|no
a|a/b|no
-|a|no
/|a|no
ROWS
  exit $status
) || status=1

mkdir -p "$work/a" "$work/b" "$work/unconfigured"
cat >"$work/a/CMakeCache.txt" <<'CACHE'
//Host name of the maker's web service
TESSALOOM_SERVICE_HOST:STRING=ws.a.example
TESSALOOM_SERVICE_HOST_ALIAS:STRING=not.this.example
TESSALOOM_MSW_PREFIX:PATH=/var/cache/x/msw-0123456789ab
CMAKE_HOME_DIRECTORY:INTERNAL=/src/with space
# TESSALOOM_SERVICE_HOST:STRING=commented.example
CACHE
printf 'TESSALOOM_SERVICE_HOST:STRING=ws.b.example\n' >"$work/b/CMakeCache.txt"

# build folder | name | value
while IFS='|' read -r dir name expected; do
  got=$(cmake_cache_value "$work/$dir" "$name") || fail "cmake_cache_value $dir $name failed"
  [ "$got" = "$expected" ] || fail "cmake_cache_value $dir $name: '$got', expected '$expected'"
done <<'ROWS'
a|TESSALOOM_SERVICE_HOST|ws.a.example
a|TESSALOOM_MSW_PREFIX|/var/cache/x/msw-0123456789ab
a|CMAKE_HOME_DIRECTORY|/src/with space
a|TESSALOOM_SERVICE|
a|NOT_THERE|
unconfigured|TESSALOOM_SERVICE_HOST|
ROWS

# build folders in order | host
while IFS='|' read -r dirs expected; do
  set -- $dirs
  got=$(service_host "${@/#/$work/}") || fail "service_host $dirs failed"
  [ "$got" = "$expected" ] || fail "service_host $dirs: '$got', expected '$expected'"
done <<'ROWS'
a|ws.a.example
unconfigured a|ws.a.example
b a|ws.b.example
a b|ws.a.example
ROWS
if err=$(service_host "$work/unconfigured" 2>&1 >/dev/null); then
  fail "service_host of an unconfigured folder succeeded"
elif [[ $err != *"no TESSALOOM_SERVICE_HOST"*"$work/unconfigured"* ]]; then
  fail "service_host of an unconfigured folder says '$err'"
fi

# The chatter of a session's bus, accessibility registry and X clients goes;
# the command's own lines and its exit status come through.
enter_session --service-host ws.a.example "$work/session" -- sh -c '
  echo "dbus-daemon[42]: [session uid=0 pid=42] Activating service" >&2
  echo "(at-spi2-registryd:7): SpiRegistry daemon is running with well-known name" >&2
  echo "X connection to :99 broken (explicit kill or server shutdown)." >&2
  echo "the command says this on stderr" >&2
  echo "and this on stdout"
  exit 3' >"$work/out" 2>"$work/err"
session_status=$?
[ "$session_status" -eq 3 ] || fail "enter_session gave exit status $session_status, the command 3"
grep -qxF "and this on stdout" "$work/out" || fail "the command's stdout was lost: $(cat "$work/out")"
grep -qxF "the command says this on stderr" "$work/err" || fail "the command's stderr was lost: $(cat "$work/err")"
if grep -e dbus-daemon -e SpiRegistry -e 'X connection' "$work/err"; then
  fail "the session's chatter reached stderr"
fi

# The bus's services print to the bus's own output, never the command's: a
# real accessibility registry, started the way a screen reader starts it,
# announces itself on stdout.
enter_session --service-host ws.a.example "$work/a11y-session" -- sh -c '
  address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress | sed -n "s/^(.\(.*\).,)\$/\1/p")
  gdbus call --address "$address" --dest org.a11y.atspi.Registry \
    --object-path /org/a11y/atspi/accessible/root --method org.freedesktop.DBus.Peer.Ping >/dev/null &&
    echo "the registry answered"
  sleep 1' >"$work/a11y-out" 2>"$work/a11y-err"
[ "$(cat "$work/a11y-out")" = "the registry answered" ] ||
  fail "the session's output is not the command's alone: $(cat "$work/a11y-out")"
if grep -e SpiRegistry "$work/a11y-err"; then
  fail "the registry's notice reached stderr"
fi

[ $status -eq 0 ] && echo "the shared shell helpers hold"
exit $status
