#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every file of src/ in a compilation database.
#
#   tools/tidy.sh [BUILD_DIR] [FILE_REGEX]
#
#   BUILD_DIR   the folder that holds compile_commands.json (default build/debug, made by
#               `cmake --preset debug`)
#   FILE_REGEX  an extended regular expression that narrows the files, e.g. 'src/(player|ads)/'
#   TIDY_JOBS   how many clang-tidy processes run at once (default: the number of cores)
#   CLANG_TIDY  the clang-tidy program (default clang-tidy-14, else clang-tidy)
#
# Tests, benchmarks and system headers are not checked. A header is seen from every file that
# includes it, so each finding is printed once. The whole output, notes included, is kept in
# BUILD_DIR/tidy.log. Exits 0 when no check fired, 1 when one did, 2 when clang-tidy could not run.
set -euo pipefail

usage() { sed -n '2,14s/^# \{0,1\}//p' "$0"; }
case "${1:-}" in -h | --help) usage; exit 0 ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/debug}
filter=${2:-}
jobs=${TIDY_JOBS:-$(nproc)}
db="$build/compile_commands.json"

if [ ! -f "$db" ]; then
    echo "tidy: $db not found; configure first (cmake --preset debug), or name the build folder:" >&2
    usage >&2
    exit 2
fi
tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
if [ -z "$tidy" ]; then
    echo "tidy: clang-tidy not found; install it with: sudo apt-get install -y clang-tidy" >&2
    exit 2
fi

# CMake writes one "file" entry per line; keep our own sources, not tests/ or bench/.
mapfile -t files < <(sed -nE 's/^ *"file": "(.*)",?$/\1/p' "$db" | grep -E "^$root/src/.*\.cpp$" |
    { if [ -n "$filter" ]; then grep -E -- "$filter"; else cat; fi } | sort -u)
if [ "${#files[@]}" -eq 0 ]; then
    echo "tidy: no src/ file of $db matches '${filter}'" >&2
    exit 2
fi
echo "tidy: ${#files[@]} files of src/ with $tidy, $jobs at a time (log: $build/tidy.log)"

log="$build/tidy.log"
status=0
if command -v run-clang-tidy-14 >/dev/null 2>&1; then
    # It takes regular expressions, so each path is matched whole and literally.
    mapfile -t patterns < <(printf '%s\n' "${files[@]}" | sed -E 's/[]*.^$()+?{}|\\[]/\\&/g; s/^/^/; s/$/$/')
    if [ "${#patterns[@]}" -ne "${#files[@]}" ]; then
        echo "tidy: could not turn the file list into patterns" >&2
        exit 2
    fi
    run-clang-tidy-14 -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet "${patterns[@]}" >"$log" 2>&1 ||
        status=$?
else
    # One output file per source, so parallel runs cannot interleave their lines.
    parts=$(mktemp -d)
    trap 'rm -rf "$parts"' EXIT
    export tidy build parts
    printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 1 bash -c \
        '"$tidy" -p "$build" --quiet "$1" >"$parts/$(printf %s "$1" | tr / _).log" 2>&1' _ || status=$?
    cat "$parts"/*.log >"$log"
fi

# The engine's and the lower layers' headers are reached through links under the build folder;
# report them under src/ where they live.
findings=$(sed -E 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): .*\[[^]]+\]$' |
    sed -E "s#^$root/[^ :]*/views/[a-z]+/#src/#; s#^$root/##" | sort -u -t: -k1,1 -k2,2n -k3,3n -k4 || true)

if [ -n "$findings" ]; then
    printf '%s\n' "$findings"
    echo
    echo "tidy: $(printf '%s\n' "$findings" | wc -l) findings:"
    printf '%s\n' "$findings" | sed -E 's/.*\[([^]]+)\]$/\1/' | sort | uniq -c | sort -rn
    echo "Fix them, or suppress one with // NOLINT(check) and a comment that says why; see $log."
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "tidy: clang-tidy failed (exit $status) without a finding; see $log" >&2
    exit 2
fi
echo "tidy: no findings"
