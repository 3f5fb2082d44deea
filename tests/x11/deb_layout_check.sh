#!/usr/bin/env bash
# The Debian package from this build tree, whatever its install prefix: every
# file under /usr (none under /usr/local), the module and the link to it where
# they belong, and the unpacked module looks for its sample package beside
# itself, under the same /usr.
#   deb_layout_check.sh BUILD_DIR MPFTOOL WORKDIR
set -u
build=$(readlink -f "$1") mpftool=$(readlink -f "$2") work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(readlink -f "$work")
fail=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fail=1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { bad "cpack: $(tail -5 "$work/cpack.log")"; exit 1; }
deb=$(ls "$work"/out/pavonix_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { bad "cpack made no .deb"; exit 1; }
echo "     prefix of this tree: $(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files.txt"
outside=$(grep -v -e '^\./$' -e '^\./usr/' "$work/files.txt")
local_files=$(grep '^\./usr/local' "$work/files.txt")
if [ -z "$outside" ] && [ -z "$local_files" ]; then ok "every file of the package is under /usr, none under /usr/local"
else bad "files outside /usr or under /usr/local: $outside $local_files"; fi
grep -qx './usr/libexec/xscreensaver/pavonix' "$work/files.txt" || bad "no /usr/libexec/xscreensaver/pavonix"
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/pavonix" {print $8}')
[ "$link" = ../libexec/xscreensaver/pavonix ] || bad "/usr/bin/pavonix: '$link', not a link to the module"

# The unpacked module names its sample under the same /usr when there is none,
# and takes it when there is one (it then goes on to the display).
root=$work/root
dpkg-deb -x "$deb" "$root"
mkdir -p "$work/home"
for link_or_module in usr/libexec/xscreensaver/pavonix usr/bin/pavonix; do
  HOME=$work/home XDG_DATA_HOME= "$root/$link_or_module" -window -display :nonexistent 2>"$work/err.txt"
  if grep -q "none of .*, $root/usr/share/pavonix/sample.mpf exists" "$work/err.txt"; then
    ok "/$link_or_module looks for its sample in /usr/share/pavonix"
  else
    bad "/$link_or_module: $(cat "$work/err.txt")"
  fi
done
mkdir -p "$root/usr/share/pavonix"
convert -size 64x48 xc:gray "$work/slide.jpg"
"$mpftool" pack "$root/usr/share/pavonix/sample.mpf" "$work/slide.jpg" >/dev/null || bad "mpftool pack"
HOME=$work/home "$root/usr/bin/pavonix" -window -display :nonexistent 2>"$work/err.txt"
if grep -q "cannot open display" "$work/err.txt"; then ok "with the sample in /usr/share/pavonix the module takes it"
else bad "with the sample in place: $(cat "$work/err.txt")"; fi
exit $fail
