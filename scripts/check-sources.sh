#!/usr/bin/env bash
# Checks of the tree that need no build: every C++ file formatted by the root
# .clang-format and the shell scripts clean under shellcheck (.shellcheckrc).
# Exits non-zero on the first kind that fails, after listing all its
# findings.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

echo "== formatting (clang-format)"
git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 clang-format --dry-run -Werror

echo "== shell scripts (shellcheck)"
scripts=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) if head -c 64 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then scripts+=("$file"); fi ;;
  esac
done < <(git ls-files -z)
shellcheck "${scripts[@]}"
