#!/usr/bin/env bash
# Runs the VST 3 SDK's validator on a bundle; exit 77 (skipped) when it has not been built
# (scripts/build-vst3-validator). Fails on any failed check.
#   run_vst3_validator.sh <bundle> <validator> [<another place of the validator> ...]
set -uo pipefail
bundle="$1"
shift
validator=""
for candidate in "$@"; do
  [[ -z "$validator" && -x "$candidate" ]] && validator="$candidate"
done
if [[ -z "$validator" ]]; then
  echo "validator not built: run scripts/build-vst3-validator"
  exit 77
fi
log="$(mktemp)"
"$validator" "$bundle" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
result="$(grep -E 'Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -1)"
rm -f "$log"
if [[ $status -ne 0 || -z "$result" || ! "$result" =~ ,\ 0\ tests\ failed ]]; then
  echo "validator failed (exit $status): ${result:-no result line}"
  exit 1
fi
echo "$result"
