#!/usr/bin/env bash
# Ardour's headless VST 3 scanner on a bundle: it must list the class with its name, vendor and
# category. Exit 77 (skipped) when Ardour is not installed (Debian package ardour).
set -uo pipefail
bundle="$1"
# Debian installs it as /usr/lib/ardour7/ardour-vst3-scanner (no ardour7- prefix, not on PATH).
scanner="$(command -v ardour7-vst3-scanner || true)"
for candidate in /usr/lib/ardour7/ardour7-vst3-scanner /usr/lib/ardour7/ardour-vst3-scanner; do
  [[ -z "$scanner" && -x "$candidate" ]] && scanner="$candidate"
done
if [[ -z "$scanner" ]]; then
  echo "Ardour's VST 3 scanner is not installed"
  exit 77
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# The scanner writes its cache next to the bundle unless told otherwise: keep it in a scratch folder.
out="$(HOME="$home" XDG_CACHE_HOME="$home/cache" LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$bundle" 2>&1)"
status=$?
echo "$out"
cache="$(find "$home" -name '*.v3i' 2>/dev/null | head -1)"
[[ -n "$cache" ]] && cat "$cache"
all="$out$( [[ -n "$cache" ]] && cat "$cache")"
for want in 'name="Sirelo"' 'vendor="Brackenfold"' 'category="Fx"'; do
  if ! grep -q "$want" <<<"$all"; then
    echo "scanner output lacks $want (exit $status)"
    exit 1
  fi
done
