#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the installed files one by one against the list they must be.
source "$(dirname "$0")/stage.sh"

expected="$work/expected"
expected_files >"$expected"
(cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/actual"
if ! diff -u "$expected" "$work/actual"; then
  echo "the installed files differ from the list above (- missing, + unexpected)"
  exit 1
fi

status=0
# No installed file names the build tree or the source tree (the build tree is inside it).
if [ "$CHECK_PATHS" = 1 ]; then
  for tree in "$BUILD_DIR" "$SOURCE_DIR"; do
    if grep -rlF -- "$tree" "$stage"; then
      echo "the files above name $tree"
      status=1
    fi
  done
else
  echo "the build and source paths are not looked for in a $BUILD_TYPE or sanitized build"
fi
# The program finds its library relative to itself, wherever the tree is put.
runpath=$(readelf -d "$stage/usr/bin/vantrel" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
if [ "$runpath" != "\$ORIGIN/../$LIBDIR/vantrel" ]; then
  echo "RUNPATH of bin/vantrel is \"$runpath\", not \"\$ORIGIN/../$LIBDIR/vantrel\""
  status=1
fi
# The program is executable, data files are not (shared libraries follow Debian's rule, which
# CMake keeps: not executable either).
[ -x "$stage/usr/bin/vantrel" ] || { echo "usr/bin/vantrel is not executable"; status=1; }
if find "$stage/usr/share" -type f -perm /111 | grep .; then
  echo "the data files above are executable"
  status=1
fi
# The desktop entry starts the program from the search path.
grep -qx 'Exec=vantrel %f' "$stage/usr/share/applications/$APP_ID.desktop" || {
  echo "the desktop entry does not run \"vantrel %f\""; status=1; }
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$stage/usr/share/metainfo/$APP_ID.metainfo.xml" || status=1
else
  echo "appstreamcli is not installed: the metainfo is not validated"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$stage/usr/share/mime/packages/vantrel.xml" || status=1
fi
exit "$status"
