# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the install tests: defines expected_files, the files an installation must hold
# (below the staging folder, sorted), and installs this build into a fresh folder outside the
# build tree, as a package builder does (DESTDIR, prefix /usr), and removes the folder at exit.
set -euo pipefail

expected_files() {
  {
    echo "usr/bin/vantrel"
    echo "usr/$LIBDIR/vantrel/libsgopt.so.0"
    echo "usr/$LIBDIR/vantrel/libsgopt.so.$VERSION"
    echo "usr/share/applications/$APP_ID.desktop"
    echo "usr/share/metainfo/$APP_ID.metainfo.xml"
    echo "usr/share/mime/packages/vantrel.xml"
    echo "usr/share/man/man1/vantrel.1"
    echo "usr/share/icons/hicolor/scalable/apps/vantrel.svg"
    echo "usr/share/icons/hicolor/scalable/mimetypes/application-x-vantrel-document.svg"
    for s in $ICON_SIZES; do echo "usr/share/icons/hicolor/${s}x${s}/apps/vantrel.png"; done
    for f in "$SOURCE_DIR"/src/app/help/*.html "$SOURCE_DIR"/src/app/help/*.css; do
      echo "usr/share/vantrel/help/$(basename "$f")"
    done
    echo "usr/share/vantrel/help/contents.html"
    (cd "$SOURCE_DIR" && find examples -type f) | sed 's|^|usr/share/vantrel/|'
    if [ -d "$SOURCE_DIR/VSTplugins" ]; then
      (cd "$SOURCE_DIR" && find VSTplugins -type f) | sed 's|^|usr/share/vantrel/|'
    fi
  } | LC_ALL=C sort
}

work="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
DESTDIR="$stage" "$CMAKE" --install "$BUILD_DIR" --prefix /usr >"$work/install.log" 2>&1 || {
  cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
