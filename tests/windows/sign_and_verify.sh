#!/usr/bin/env bash
# Signs the Windows program with a throw-away self-signed certificate through
# scripts/build-windows --sign, then checks that the signature is valid for the
# file (the chain is our own, so it is trusted for this check only), that a
# changed byte breaks it, and that the private key was copied nowhere.
#
#   sign_and_verify.sh SOURCE_ROOT OUT_DIR
set -euo pipefail
root=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tessa Loom test signer" \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null

TESSALOOM_DIST_DIR=$out bash "$root/scripts/build-windows" --sign "$keys/cert.pem" "$keys/key.pem" \
  >"$out/build.log" 2>&1 || { cat "$out/build.log"; echo "FAIL: the signed build failed"; exit 1; }
grep -q '^signed (Authenticode, SHA-256)' "$out/build.log" || { echo "FAIL: the build did not say it signed"; exit 1; }
exe=$out/VLQDownloader.exe
(cd "$out" && sha256sum -c SHA256SUMS >/dev/null) || { echo "FAIL: SHA256SUMS does not match"; exit 1; }

status=0
if osslsigncode verify -CAfile "$keys/cert.pem" -in "$exe" >"$out/verify.txt" 2>&1 &&
   grep -q 'Signature verification: ok' "$out/verify.txt"; then
  echo "signature valid: $(grep -m1 'Message digest algorithm' "$out/verify.txt")"
else
  cat "$out/verify.txt"; echo "FAIL: the signature does not verify"; status=1
fi

# One byte inside the code inverted: the signature no longer matches the file.
cp "$exe" "$out/tampered.exe"
/usr/bin/python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(4096); byte = f.read(1); f.seek(4096); f.write(bytes([byte[0] ^ 0xFF]))' "$out/tampered.exe"
cmp -s "$exe" "$out/tampered.exe" && { echo "FAIL: the copy was not changed"; exit 1; }
if osslsigncode verify -CAfile "$keys/cert.pem" -in "$out/tampered.exe" >/dev/null 2>&1; then
  echo "FAIL: a changed file still verifies"; status=1
fi
rm -f "$out/tampered.exe"

# The key's text is in no file the build wrote.
secret=$(sed -n '2p' "$keys/key.pem")
build=${TESSALOOM_MSW_BUILD_DIR:-$root/build-msw}
if leaks=$(grep -rlF -- "$secret" "$out" "$build" 2>/dev/null) && [ -n "$leaks" ]; then
  echo "FAIL: the private key was copied into: $leaks"; status=1
fi
exit $status
