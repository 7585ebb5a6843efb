#!/usr/bin/env bash
# clang-format over the tracked C++ sources with the style of .clang-format.
#   scripts/format.sh          rewrites the files in place
#   scripts/format.sh --check  changes nothing; lists the files off the style and fails if any
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format=${CLANG_FORMAT:-clang-format}
mode=apply
if [ "${1:-}" = --check ]; then mode=check; fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h')
if [ $mode = apply ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 "$format" -i
    exit 0
fi
off=$(printf '%s\0' "${files[@]}" |
      xargs -0 -P 4 -I{} sh -c '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' "$format" {})
if [ -n "$off" ]; then
    echo "Off the style of .clang-format (run scripts/format.sh):" >&2
    echo "$off" | sort >&2
    exit 1
fi
echo "format: ${#files[@]} files in style"
