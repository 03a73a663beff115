#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package with cpack, as a release is made, and checks its file list (the
# installation's, under /usr) and that its dependencies were worked out from the libraries the
# program loads.
source "$(dirname "$0")/stage.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: no package is made"; exit 77; }
done
cpack="$(dirname "$CMAKE")/cpack"
(cd "$work" && "$cpack" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$work/package" \
  >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(ls "$work"/package/vantrel_"$VERSION"_*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort >"$work/packaged"
expected_files >"$work/expected"
if ! diff -u "$work/expected" "$work/packaged"; then
  echo "the package's files differ from the installation's (- missing, + unexpected)"
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
status=0
for library in libqt6widgets6 libasound2 libjack libsoxr0 liblilv-0-0 libsuil-0-0 libc6; do
  grep -q "$library" <<<"$depends" || { echo "the package does not depend on $library"; status=1; }
done
if grep -q sgopt <<<"$depends"; then
  echo "the package asks for its own routine library"
  status=1
fi
[ "$(dpkg-deb -f "$deb" Package)" = vantrel ] || status=1
exit "$status"
