#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format, or with --check says which files it
# would change and exits non-zero (the Formatting test runs it so).
#   tools/format.sh           rewrite every file in place
#   tools/format.sh --check   change nothing; fail when a file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
  for candidate in clang-format clang-format-14; do
    if command -v "$candidate" >/dev/null 2>&1; then formatter="$candidate"; break; fi
  done
fi
if [ -z "$formatter" ]; then
  echo "clang-format was not found (Debian: apt-get install clang-format)" >&2
  exit 2
fi
mapfile -d '' files < <(find src tests bench tools server fuzz \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--check" ]; then
  if ! report=$("$formatter" --dry-run -Werror "${files[@]}" 2>&1); then
    printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/not formatted: \1/p' | sort -u
    echo "run tools/format.sh to format them" >&2
    exit 1
  fi
  echo "${#files[@]} files formatted"
  exit 0
fi
"$formatter" -i "${files[@]}"
