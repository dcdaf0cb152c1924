#!/usr/bin/env bash
# Ardour's headless VST 2 scanner on a library: it must list the effect's name, vendor and channel
# counts. Exit 77 (skipped) when Ardour is not installed (Debian package ardour).
set -uo pipefail
library="$1"
scanner="$(command -v ardour7-vst-scanner || true)"
for candidate in /usr/lib/ardour7/ardour-vst-scanner /usr/lib/ardour7/ardour7-vst-scanner; do
  [[ -z "$scanner" && -x "$candidate" ]] && scanner="$candidate"
done
if [[ -z "$scanner" ]]; then
  echo "Ardour's VST 2 scanner is not installed"
  exit 77
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# The scanner takes a .so and writes its cache beside it unless told otherwise: scan a copy in a
# scratch folder.
cp "$library" "$home/Sirelo.so"
out="$(cd "$home" && HOME="$home" XDG_CACHE_HOME="$home/cache" LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$home/Sirelo.so" 2>&1)"
status=$?
echo "$out"
cache="$(find "$home" -name '*.v2i' 2>/dev/null | head -1)"
[[ -n "$cache" ]] && cat "$cache"
all="$out$( [[ -n "$cache" ]] && cat "$cache")"
# id 1400007791 is 'Srlo'; the test bundle's instance has one stereo input bus and one output bus.
for want in 'id="1400007791"' 'name="Sirelo"' 'creator="Brackenfold"' 'n_inputs="2"' 'n_outputs="2"' 'can_process_replace="1"'; do
  if ! grep -q "$want" <<<"$all"; then
    echo "scanner output lacks $want (exit $status)"
    exit 1
  fi
done
