#!/usr/bin/env bash
# Signed programs stay signed through every path that ships them.  With a test
# certificate chain made here by openssl, the built programs are signed by
# scripts/sign-programs and zipped by scripts/zip-folder, as scripts/dist does;
# those from the zip make installer folders through mpftool bundle and the
# Maker and install from them under Wine (e2e_signed); and every pavonix.exe,
# corvessa.exe and installed .scr that comes out must be the signed file byte
# for byte and verify against the test CA.
#   signed_programs_test.sh <e2e_signed.exe> <pavonix.exe> <corvessa.exe> <mpftool.exe> <pavonix-maker.exe>
set -u
e2e=$1 pavonix=$2 corvessa=$3 mpftool=$4 maker=$5
src=$(cd "$(dirname "$0")/../.." && pwd)
for tool in osslsigncode openssl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$PAVONIX_WINE_STATE/signed
rm -rf "$work"
mkdir -p "$work/out"
cd "$work" || exit 1

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Pavonix Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Pavonix Test Signer" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' > ext.cnf
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 30 \
  -extfile ext.cnf 2>/dev/null
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out test.pfx -passout pass:test-pass

programs=pavonix-test-win
mkdir -p "$programs"
cp "$pavonix" "$corvessa" "$mpftool" "$maker" "$programs/"
PAVONIX_SIGN_PASSWORD=test-pass "$src/scripts/sign-programs" test.pfx "$programs"/*.exe >/dev/null || {
  echo "FAILED: sign-programs"
  exit 1
}
"$src/scripts/zip-folder" "$programs"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$programs.zip" unzipped
signed=$work/unzipped/$programs

failures=0
check() {  # check <label> <command...>
  local label=$1
  shift
  if "$@"; then echo "ok: $label"; else echo "FAILED: $label"; failures=$((failures + 1)); fi
}
verifies() { osslsigncode verify -in "$1" -CAfile "$work/ca.pem" >/dev/null 2>&1; }
for exe in pavonix.exe corvessa.exe mpftool.exe pavonix-maker.exe; do
  check "zip: $exe is the signed file" cmp -s "$signed/$exe" "$programs/$exe"
  check "zip: $exe verifies" verifies "$signed/$exe"
done

export SIGNED_DIR=$signed OUT_DIR=$work/out
export MAKER_EXE=$signed/pavonix-maker.exe PAVONIX_EXE=$signed/pavonix.exe CORVESSA_EXE=$signed/corvessa.exe
"$WINERUN" "$PAVONIX_WINE_STATE" "$e2e" --gtest_brief=1 || failures=$((failures + 1))

for path in bundle-folder/pavonix.exe maker-folder/pavonix.exe installed-for-me.scr installed-for-everyone.scr; do
  check "$path is the signed pavonix.exe" cmp -s "$work/out/$path" "$signed/pavonix.exe"
  check "$path verifies" verifies "$work/out/$path"
done
for path in bundle-folder/corvessa.exe maker-folder/corvessa.exe; do
  check "$path is the signed corvessa.exe" cmp -s "$work/out/$path" "$signed/corvessa.exe"
  check "$path verifies" verifies "$work/out/$path"
done
echo "$failures failed"
[ $failures -eq 0 ]
