#!/usr/bin/env bash
# The helpers the project's shell scripts share (scripts/lib/common.sh): a
# value read from a build folder's CMake cache, exactly the entry named; the
# service host from the first build folder that names one, and a clear error
# when none does; and a private session whose chatter is kept off stderr while
# the command's own lines and exit status come through.
#
#   check_shell_helpers.sh SOURCE_ROOT
set -uo pipefail
. "$1/scripts/lib/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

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

[ $status -eq 0 ] && echo "the shared shell helpers hold"
exit $status
