#!/bin/sh
# check_deb.sh CPACK CONFIG WORKDIR VERSION: builds the Debian package and
# checks it as Debian would: lintian without an error or warning,
# dependencies found by dpkg-shlibdeps, the installed program reporting
# VERSION (CMake's project version), and every example of the installed
# documentation compiling with the installed program, run from its
# documentation folder.
set -eu
cpack=$1
config=$2
work=$3
version=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
if ! "$cpack" -G DEB --config "$config" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/quorlin_"$version"_*.deb) || { echo "FAIL: no quorlin_${version}_*.deb was built"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libhpdf libpng libjpeg libharfbuzz0b libicu; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "FAIL: Depends names no $library"; exit 1 ;;
  esac
done

# lintian exits 1 when it reports an error or a warning, 2 when it could not
# check; its own complaint about running as root is no finding about the package.
status=0
lintian --fail-on error,warning --pedantic --info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || status=$?
cat "$work/lintian.txt"
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian exit status $status (errors or warnings, or it could not check the package)"
  exit 1
fi

dpkg-deb -x "$deb" "$work/root"
test -x "$work/root/usr/bin/quorlin"
test -f "$work/root/usr/share/man/man1/quorlin.1.gz"
test -f "$work/root/usr/share/doc/quorlin/copyright"
test -f "$work/root/usr/share/doc/quorlin/changelog.gz"
test "$("$work/root/usr/bin/quorlin" --version)" = "Quorlin $version"
gzip -dc "$work/root/usr/share/man/man1/quorlin.1.gz" | grep -q -F "Quorlin $version" ||
  { echo "FAIL: the manual page does not name version $version"; exit 1; }
python3 "$here/../e2e/docs_examples.py" --installed "$work/root"
