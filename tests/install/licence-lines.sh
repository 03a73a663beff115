#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file the project keeps names its licence in its first comment line, so a file
# copied out of the tree still says under which terms.
set -euo pipefail
cd "$SOURCE_DIR"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: the source files cannot be listed"
  exit 77
fi
missing=0
while IFS= read -r f; do
  [ -f "$f" ] || continue
  if ! head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    echo "$f: no SPDX-License-Identifier line at its top"
    missing=1
  fi
done < <(git ls-files -- '*.cpp' '*.h' '*.c' '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' '.ci/run')
exit "$missing"
