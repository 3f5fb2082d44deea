#!/usr/bin/env bash
# scripts/sign-programs, scripts/zip-folder and scripts/dist --sign with a test
# certificate chain made here by openssl (a CA, a code-signing certificate it
# issued, a PKCS#12 file with a password), on small Windows programs made here
# by MinGW-w64:
#   - signed programs verify against the CA, and come out of a zip byte for byte;
#   - a wrong password, a file without a private key and a certificate that is
#     not for code signing fail, and leave every program as it was;
#   - scripts/dist --sign with a wrong password or without a private key fails
#     before it builds or writes anything.
#   signing_test.sh <source dir> <work dir>
set -u
src=$1
work=$2
for tool in osslsigncode openssl x86_64-w64-mingw32-gcc python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0
check() {  # check <label> <command...>
  local label=$1
  shift
  if "$@"; then echo "ok: $label"; else echo "FAILED: $label"; failures=$((failures + 1)); fi
}
fails() { ! "$@"; }

# ---- The test chain ----
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Pavonix Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Pavonix Test Signer" 2>/dev/null
issue() {  # issue <out.pem> <extendedKeyUsage>
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$2" > ext.cnf
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out "$1" -days 30 -extfile ext.cnf \
    2>/dev/null
}
issue signer.pem codeSigning
issue server.pem serverAuth
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out test.pfx -passout pass:'pa$$ word'
openssl pkcs12 -export -nokeys -in signer.pem -certfile ca.pem -out nokey.pfx -passout pass:'pa$$ word'
openssl pkcs12 -export -inkey signer.key -in server.pem -certfile ca.pem -out server.pfx -passout pass:'pa$$ word'
export PAVONIX_SIGN_PASSWORD='pa$$ word'

# ---- Programs to sign ----
make_programs() {  # make_programs <folder>: one.exe and two.exe, as MinGW builds them
  mkdir -p "$1"
  printf 'int main(void) { return 0; }\n' > prog.c
  x86_64-w64-mingw32-gcc -O2 -o "$1/one.exe" prog.c
  printf 'int main(void) { return 3; }\n' > prog.c
  x86_64-w64-mingw32-gcc -O2 -o "$1/two.exe" prog.c
}
verifies() { osslsigncode verify -in "$1" -CAfile ca.pem >/dev/null 2>&1; }
unsigned() { ! osslsigncode extract-signature -in "$1" -out "$work/sig.der" >/dev/null 2>&1; }

make_programs pavonix-test-win64
cp -r pavonix-test-win64 originals
check "sign-programs signs and verifies two programs" \
  "$src/scripts/sign-programs" test.pfx pavonix-test-win64/one.exe pavonix-test-win64/two.exe
for p in one two; do
  check "$p.exe verifies against the test CA" verifies "pavonix-test-win64/$p.exe"
  check "$p.exe was changed by signing" fails cmp -s "pavonix-test-win64/$p.exe" "originals/$p.exe"
done
check "the signature is SHA-256" \
  bash -c "osslsigncode verify -in pavonix-test-win64/one.exe -CAfile ca.pem | grep -q 'Message digest algorithm  : SHA256'"

# ---- The zip keeps every signed program byte for byte ----
echo "how to" > pavonix-test-win64/HOW-TO.txt
check "zip-folder writes the zip" "$src/scripts/zip-folder" pavonix-test-win64
mkdir unzipped
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  pavonix-test-win64.zip unzipped
for p in one two; do
  check "$p.exe from the zip is the signed file" cmp -s "unzipped/pavonix-test-win64/$p.exe" "pavonix-test-win64/$p.exe"
  check "$p.exe from the zip verifies" verifies "unzipped/pavonix-test-win64/$p.exe"
done

# ---- What cannot sign leaves the programs as they were ----
make_programs bad
cp -r bad bad-originals
refused() {  # refused <label> <password> <pfx> <expected message>
  local out
  out=$(PAVONIX_SIGN_PASSWORD=$2 "$src/scripts/sign-programs" "$3" bad/one.exe bad/two.exe 2>&1)
  local code=$?
  check "$1: exit code 1 (got $code)" test $code -eq 1
  check "$1: says '$4'" grep -q -- "$4" <<<"$out"
  check "$1: one.exe as it was" cmp -s bad/one.exe bad-originals/one.exe
  check "$1: two.exe as it was" cmp -s bad/two.exe bad-originals/two.exe
}
refused "a wrong password" wrong test.pfx "wrong password"
refused "no private key" 'pa$$ word' nokey.pfx "holds no private key"
refused "a certificate not for code signing" 'pa$$ word' server.pfx "does not verify"
check "an unsigned program has no signature" unsigned bad/one.exe

# ---- scripts/dist stops before building anything ----
dist_refuses() {  # dist_refuses <label> <password> <pfx> <expected message>
  touch before-dist
  local out
  out=$(PAVONIX_SIGN_PASSWORD=$2 timeout 120 "$src/scripts/dist" --sign "$3" 2>&1)
  local code=$?
  check "dist, $1: exit code 1 (got $code)" test $code -eq 1
  check "dist, $1: says '$4'" grep -q -- "$4" <<<"$out"
  check "dist, $1: built nothing" fails grep -q "^setup:\|^dist: building" <<<"$out"
  check "dist, $1: wrote no zip" test -z "$(find "$src/build/dist" -name '*.zip' -newer before-dist 2>/dev/null)"
}
dist_refuses "a wrong password" wrong test.pfx "wrong password"
dist_refuses "no private key" 'pa$$ word' nokey.pfx "holds no private key"
out=$("$src/scripts/dist" --timestamp http://127.0.0.1:9/ 2>&1)
code=$?
check "dist: --timestamp without --sign is bad usage (got $code)" test $code -eq 2
check "dist: --timestamp without --sign says so" grep -q -- "--timestamp needs --sign" <<<"$out"

echo "$failures failed"
[ $failures -eq 0 ]
