#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program, its tree moved to another folder, renders an example that plays
# samples, from a working folder outside the build tree and without LD_LIBRARY_PATH.
source "$(dirname "$0")/stage.sh"

moved="$work/elsewhere/vantrel"
mkdir -p "$(dirname "$moved")"
mv "$stage/usr" "$moved"
mkdir -p "$work/cwd"
cd "$work/cwd"
example="$moved/share/vantrel/examples/loops.vtx"
env -u LD_LIBRARY_PATH HOME="$work/cwd" XDG_CONFIG_HOME="$work/cwd/config" \
  "$moved/bin/vantrel" --render "$example" installed.wav --length 2 --seed 1
# The library the moved program loads is its own copy.
libraries=$(env -u LD_LIBRARY_PATH ldd "$moved/bin/vantrel")
if ! grep -qF "libsgopt.so.0 => $moved/" <<<"$libraries"; then
  grep sgopt <<<"$libraries"
  echo "the moved program does not load its own libsgopt"
  exit 1
fi
# loops.vtx's granulator seeds its noise from the clock unless a seed is given: with the same
# seed the moved program renders the same bytes as the built one, which shows it found every
# sample in its own share/ folder.
HOME="$work/cwd" XDG_CONFIG_HOME="$work/cwd/config" \
  "$PROGRAM" --render "$SOURCE_DIR/examples/loops.vtx" built.wav --length 2 --seed 1 >/dev/null
if ! cmp installed.wav built.wav; then
  echo "the installed program renders loops.vtx differently from the built one"
  exit 1
fi
size=$(stat -c %s installed.wav)
nonzero=$(tail -c +45 installed.wav | tr -d '\0' | wc -c)
if [ "$size" -le 44 ] || [ "$nonzero" -lt 1000 ]; then
  echo "the render is empty or silent"
  exit 1
fi
echo "installed render: $size bytes, the same as the build tree's"
