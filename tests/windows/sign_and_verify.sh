#!/usr/bin/env bash
# Signs the Windows program (and the check program beside it) with a throw-away self-signed certificate through
# scripts/build-windows --sign, time-stamped by a time-stamp authority of our
# own on loopback (--timestamp), then checks that the signature is valid for
# the file (the chains are our own, so they are trusted for this check only),
# that it carries the authority's time stamp and so stays valid after the
# certificate expires, that a changed byte breaks it, and that the private key
# was copied nowhere. A signature made without --timestamp is said to carry
# none and stops validating when the certificate expires; an authority that
# does not answer fails the build.
#
#   sign_and_verify.sh SOURCE_ROOT OUT_DIR
set -euo pipefail
root=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
keys=$(mktemp -d)
tsa_pid=""
stop_tsa() {
  if [ -n "$tsa_pid" ]; then
    kill "$tsa_pid" 2>/dev/null || true
    wait "$tsa_pid" 2>/dev/null || true
    tsa_pid=""
  fi
}
trap 'stop_tsa; rm -rf "$keys"' EXIT
fail() { echo "FAIL: $*"; status=1; }
status=0

# The signing certificate lasts two days; the time-stamp authority's, like a
# real one's, far longer.
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tessa Loom test signer" \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
tsa=$keys/tsa
mkdir "$tsa"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=Tessa Loom test time-stamp root" \
  -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$tsa/root.key" -out "$tsa/root.pem" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Tessa Loom test time-stamp authority" \
  -keyout "$tsa/tsa.key" -out "$tsa/tsa.csr" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:false" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=critical,timeStamping" > "$tsa/tsa.ext"
openssl x509 -req -in "$tsa/tsa.csr" -CA "$tsa/root.pem" -CAkey "$tsa/root.key" -set_serial 2 -days 30 \
  -sha256 -extfile "$tsa/tsa.ext" -out "$tsa/tsa.pem" 2>/dev/null
echo 01 > "$tsa/serial"
cat > "$tsa/ts.cnf" <<EOF
[ tsa ]
default_tsa = test_tsa

[ test_tsa ]
serial = $tsa/serial
crypto_device = builtin
signer_cert = $tsa/tsa.pem
certs = $tsa/root.pem
signer_key = $tsa/tsa.key
signer_digest = sha256
# An arc under the example enterprise number (RFC 5612): this authority's
# policy means nothing outside this test.
default_policy = 1.3.6.1.4.1.32473.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
"$here/../support/python" -m rig.tsa "$tsa/ts.cnf" "$tsa" 2>"$out/tsa.log" &
tsa_pid=$!
for _ in $(seq 100); do
  [ -s "$tsa/port" ] || ! kill -0 "$tsa_pid" 2>/dev/null && break
  sleep 0.1
done
[ -s "$tsa/port" ] || { cat "$out/tsa.log"; echo "FAIL: the time-stamp authority did not start"; exit 1; }
url=http://127.0.0.1:$(cat "$tsa/port")/
verify() { osslsigncode verify -CAfile "$keys/cert.pem" "$@"; }
# Three days on, the signing certificate has expired.
later=$(( $(date +%s) + 3 * 24 * 3600 ))

TESSALOOM_DIST_DIR=$out bash "$root/scripts/build-windows" --sign "$keys/cert.pem" "$keys/key.pem" \
  --timestamp "$url" >"$out/build.log" 2>&1 || { cat "$out/build.log"; echo "FAIL: the signed build failed"; exit 1; }
grep -q '^signed (Authenticode, SHA-256)' "$out/build.log" || { echo "FAIL: the build did not say it signed"; exit 1; }
grep -qxF "time-stamped (RFC 3161) by $url" "$out/build.log" || fail "the build did not say it was time-stamped"
[ -s "$tsa/requests" ] || fail "the time-stamp authority was never asked"
exe=$out/VLQDownloader.exe
(cd "$out" && sha256sum -c SHA256SUMS >/dev/null) || { echo "FAIL: SHA256SUMS does not match"; exit 1; }

if verify -TSA-CAfile "$tsa/root.pem" -in "$exe" >"$out/verify.txt" 2>&1 &&
   grep -q 'Signature verification: ok' "$out/verify.txt"; then
  echo "signature valid: $(grep -m1 'Message digest algorithm' "$out/verify.txt")"
else
  cat "$out/verify.txt"; fail "the signature does not verify"
fi
if grep -q '^Timestamp Server Signature verification: ok' "$out/verify.txt" &&
   grep -q 'Subject: /CN=Tessa Loom test time-stamp authority' "$out/verify.txt"; then
  echo "time stamp valid: $(grep -m1 'Timestamp time:' "$out/verify.txt" | sed 's/^[[:space:]]*//')," \
       "by /CN=Tessa Loom test time-stamp authority"
else
  cat "$out/verify.txt"; fail "the signature carries no valid time stamp of our authority"
fi
# The signature is judged at the time stamp's time, when the certificate was valid.
verify -TSA-CAfile "$tsa/root.pem" -time "$later" -in "$exe" >"$out/verify-later.txt" 2>&1 &&
  grep -q 'Signature verification: ok' "$out/verify-later.txt" ||
  { cat "$out/verify-later.txt"; fail "the time-stamped signature does not outlive its certificate"; }
# The time stamp is checked against the authority's chain, not taken on trust.
verify -in "$exe" >"$out/verify-untrusted-tsa.txt" 2>&1 || true
grep -q '^Timestamp Server Signature verification: failed' "$out/verify-untrusted-tsa.txt" ||
  { cat "$out/verify-untrusted-tsa.txt"; fail "a time stamp from an authority nobody trusts passed"; }

# The check program beside it is signed by the same build, with the same time stamp.
if verify -TSA-CAfile "$tsa/root.pem" -in "$out/vlqcheck.exe" >"$out/verify-check.txt" 2>&1 &&
   grep -q 'Signature verification: ok' "$out/verify-check.txt" &&
   grep -q '^Timestamp Server Signature verification: ok' "$out/verify-check.txt"; then
  echo "vlqcheck.exe: signature and time stamp valid"
else
  cat "$out/verify-check.txt"; fail "the check program is not signed and time-stamped as the program is"
fi

# One byte inside the code inverted: the signature no longer matches the file.
cp "$exe" "$out/tampered.exe"
/usr/bin/python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(4096); byte = f.read(1); f.seek(4096); f.write(bytes([byte[0] ^ 0xFF]))' "$out/tampered.exe"
cmp -s "$exe" "$out/tampered.exe" && { echo "FAIL: the copy was not changed"; exit 1; }
if verify -TSA-CAfile "$tsa/root.pem" -in "$out/tampered.exe" >/dev/null 2>&1; then
  fail "a changed file still verifies"
fi
rm -f "$out/tampered.exe"

# Signed without --timestamp: the build says so, and the signature is good
# only as long as the certificate is.
plain=$out/untimestamped
TESSALOOM_DIST_DIR=$plain bash "$root/scripts/build-windows" --sign "$keys/cert.pem" "$keys/key.pem" \
  >"$out/build-untimestamped.log" 2>&1 || { cat "$out/build-untimestamped.log"; echo "FAIL: the signed build failed"; exit 1; }
grep -q '^the signature carries no time stamp' "$out/build-untimestamped.log" ||
  fail "a build without --timestamp did not say its signature carries no time stamp"
verify -in "$plain/VLQDownloader.exe" >"$out/verify-untimestamped.txt" 2>&1 &&
  grep -q 'Signature verification: ok' "$out/verify-untimestamped.txt" &&
  grep -q '^Timestamp is not available' "$out/verify-untimestamped.txt" ||
  { cat "$out/verify-untimestamped.txt"; fail "the signature without a time stamp is not as expected"; }
if verify -time "$later" -in "$plain/VLQDownloader.exe" >"$out/verify-untimestamped-later.txt" 2>&1; then
  fail "a signature without a time stamp still verifies after its certificate expired"
fi

# An authority that does not answer: no signed file, and the build fails.
stop_tsa
if TESSALOOM_DIST_DIR=$out/unanswered bash "$root/scripts/build-windows" --sign "$keys/cert.pem" "$keys/key.pem" \
     --timestamp "$url" >"$out/build-unanswered.log" 2>&1; then
  fail "the build succeeded with a time-stamp authority that does not answer"
fi
for program in VLQDownloader.exe vlqcheck.exe; do
  [ ! -e "$out/unanswered/$program" ] || fail "$program was left signed without its time stamp"
done

# The key's text is in no file the build wrote.
secret=$(sed -n '2p' "$keys/key.pem")
build=${TESSALOOM_MSW_BUILD_DIR:-$root/build-msw}
if leaks=$(grep -rlF -- "$secret" "$out" "$build" 2>/dev/null) && [ -n "$leaks" ]; then
  fail "the private key was copied into: $leaks"
fi
exit $status
