#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the manual page as man does and fails on any warning of the formatter.
set -euo pipefail
page="$1"
if ! command -v man >/dev/null; then
  echo "man is not installed: the manual page is not rendered"
  exit 77
fi
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
out=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$page" 2>"$err")
if [ -s "$err" ]; then
  cat "$err"
  echo "the manual page renders with warnings"
  exit 1
fi
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES; do
  grep -q "^$heading" <<<"$out" || { echo "no $heading section"; exit 1; }
done
grep -q -- "--render" <<<"$out" || { echo "the page does not describe --render"; exit 1; }
echo "$out" | head -5
