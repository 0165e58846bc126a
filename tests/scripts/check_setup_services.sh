#!/usr/bin/env bash
# Installing what the project needs touches no service of the machine's:
#  - a running nginx (a real one, on a port and a configuration of its own)
#    is still running and serving after scripts/setup, and setup called no
#    service manager (stand-ins on PATH record any call);
#  - scripts/lib/without-service-starts, which every package install runs
#    under, has invoke-rc.d refuse to start a service while its command runs,
#    and puts the machine's own policy back byte for byte (or none, when the
#    machine has none) however the command ends: with a failure, killed, or
#    after an earlier run that was killed. These rows run in a private mount
#    namespace over a copy-on-write view of /usr/sbin, so the machine's own
#    policy file is never changed; the test checks that too.
#
#   check_setup_services.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  [ -z "$nginx_pid" ] || kill -QUIT "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

policy=/usr/sbin/policy-rc.d
machine_policy() { sha256sum "$policy" 2>/dev/null || echo none; }
machine_before=$(machine_policy)

# --- scripts/setup and a running nginx ----------------------------------------

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/www"
echo "still serving" >"$work/www/index.ini"
nginx_pid=$("$root/tests/support/nginx-serve" "$work/www" "$work/nginx" 127.0.0.1 "$port")
curl -fsS "http://127.0.0.1:$port/index.ini" >/dev/null || fail "the test's nginx does not serve"

mkdir -p "$work/managers"
for tool in systemctl service invoke-rc.d deb-systemd-invoke start-stop-daemon pkill killall nginx; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 0\n' "$tool" "$work/manager-calls" >"$work/managers/$tool"
  chmod +x "$work/managers/$tool"
done
PATH=$work/managers:$PATH bash "$root/scripts/setup" >"$work/setup.log" 2>&1 ||
  fail "scripts/setup failed: $(cat "$work/setup.log")"
if [ -s "$work/manager-calls" ]; then
  fail "scripts/setup called a service manager: $(cat "$work/manager-calls")"
fi
kill -0 "$nginx_pid" 2>/dev/null || fail "the running nginx ($nginx_pid) is gone after scripts/setup"
[ "$(cat "$work/nginx/nginx.pid" 2>/dev/null)" = "$nginx_pid" ] || fail "nginx's pid file changed"
[ "$(curl -fsS "http://127.0.0.1:$port/index.ini" 2>&1)" = "still serving" ] ||
  fail "nginx no longer serves after scripts/setup"
kill -QUIT "$nginx_pid"
for _ in $(seq 50); do kill -0 "$nginx_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$nginx_pid" 2>/dev/null && fail "the test's nginx did not stop"
nginx_pid=""

# --- without-service-starts, in a private view of /usr/sbin ---------------------

mkdir -p "$work/sbin-upper" "$work/sbin-work"
export ROOT=$root WORK=$work
unshare --mount --propagation private bash -s <<'ROWS' || status=1
set -uo pipefail
status=0
fail() { echo "FAIL: $*"; status=1; }
mount -t overlay overlay -o "lowerdir=/usr/sbin,upperdir=$WORK/sbin-upper,workdir=$WORK/sbin-work" /usr/sbin ||
  { echo "FAIL: no private view of /usr/sbin"; exit 1; }
policy=/usr/sbin/policy-rc.d
wrapper=$ROOT/scripts/lib/without-service-starts
# What invoke-rc.d answers about starting nginx: 101 is "refused by policy".
query='/usr/sbin/invoke-rc.d --query nginx start >/dev/null 2>&1; echo $? >"$WORK/answer"'
machines() { # the machine's own policy: none, or one that allows everything
  rm -f "$policy" "$policy.tessaloom-saved" "$policy.tessaloom-new"
  if [ "$1" = own ]; then
    printf '#!/bin/sh\n# the machine'"'"'s own\nexit 0\n' >"$policy"
    chmod 750 "$policy"
  fi
}
state() { # the policy as it stands: contents and mode, or none; and any leftover
  if [ -e "$policy" ]; then echo "$(sha256sum <"$policy") $(stat -c %a "$policy")"; else echo none; fi
  ls /usr/sbin | grep -F policy-rc.d.tessaloom || true
}

# machine's policy | how the command ends | exit status expected
while IFS='|' read -r machine ending expected; do
  machines "$machine"
  before=$(state)
  rm -f "$WORK/answer"
  case "$ending" in
    succeeds) "$wrapper" sh -c "$query"; got=$? ;;
    fails) "$wrapper" sh -c "$query; exit 7"; got=$? ;;
    killed)
      # (its shell says on stderr that the command was terminated)
      setsid "$wrapper" sh -c "$query; exec sleep 60" 2>"$WORK/killed.err" &
      for _ in $(seq 100); do [ -s "$WORK/answer" ] && break; sleep 0.1; done
      kill -TERM -- "-$!"
      wait $! 2>/dev/null; got=$? ;;
    after-a-killed-run)
      # What a run killed outright leaves: its own policy, the machine's aside.
      if [ "$machine" = own ]; then mv "$policy" "$policy.tessaloom-saved"; fi
      printf '#!/bin/sh\n# tessaloom: no service starts or stops while the project installs packages\nexit 101\n' >"$policy"
      "$wrapper" sh -c "$query"; got=$? ;;
  esac
  [ "$got" = "$expected" ] || fail "$machine policy, command $ending: exit status $got, expected $expected"
  [ "$(cat "$WORK/answer" 2>/dev/null)" = 101 ] ||
    fail "$machine policy, command $ending: invoke-rc.d answered '$(cat "$WORK/answer" 2>/dev/null)', not 101 (refused)"
  [ "$(state)" = "$before" ] || fail "$machine policy, command $ending: left $(state), found $before"
done <<'TABLE'
none|succeeds|0
own|succeeds|0
none|fails|7
own|fails|7
none|killed|143
own|killed|143
none|after-a-killed-run|0
own|after-a-killed-run|0
TABLE

# Both the machine's policy and a saved one that is not ours: touch neither.
machines own
echo "someone else's" >"$policy.tessaloom-saved"
before=$(state)
if "$wrapper" sh -c 'echo ran >"$WORK/ran"' 2>/dev/null || [ -e "$WORK/ran" ]; then
  fail "ran its command beside a saved policy that is not its own"
fi
[ "$(state)" = "$before" ] || fail "changed the policies it refused to touch: $(state)"
exit $status
ROWS

[ "$(machine_policy)" = "$machine_before" ] || fail "the machine's own $policy changed"
[ $status -eq 0 ] && echo "installing leaves the machine's services alone"
exit $status
