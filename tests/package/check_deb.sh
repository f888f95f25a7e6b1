#!/bin/sh
# check_deb.sh CPACK CONFIG WORKDIR: builds the Debian package, checks its
# declared dependencies and contents, and runs the packaged program.
set -eu
cpack=$1
config=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$config" -B "$work" >/dev/null
deb=$(ls "$work"/quorlin_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libhpdf
dpkg-deb -f "$deb" Depends | grep -q libpng
dpkg-deb -x "$deb" "$work/root"
test -x "$work/root/usr/bin/quorlin"
test -f "$work/root/usr/share/man/man1/quorlin.1"
test -f "$work/root/usr/share/doc/quorlin/language.md"
cd "$work/root/usr/share/doc/quorlin/examples"
"$work/root/usr/bin/quorlin" invoice.qs "$work/invoice.pdf" "$work/run.log" >/dev/null
grep -q "Status: Success" "$work/run.log"
qpdf --check "$work/invoice.pdf" >/dev/null
echo "1 passed, 0 failed"
