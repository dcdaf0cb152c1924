#!/usr/bin/env bash
# Runs the documentation driver into a folder, then reads its pages with xmllint's HTML parser and
# its pictures with pngcheck: any complaint fails.
set -euo pipefail
driver="$1"
folder="$2"
rm -rf "$folder"
"$driver" "$folder"
for page in "$folder"/index.html "$folder"/controltypes.html; do
  out="$(xmllint --html --noout "$page" 2>&1)" || { echo "$out"; exit 1; }
  [[ -z "$out" ]] || { echo "$page: $out"; exit 1; }
done
shopt -s nullglob
pictures=("$folder"/images/*.png)
(( ${#pictures[@]} >= 8 )) || { echo "only ${#pictures[@]} pictures"; exit 1; }
pngcheck -q "${pictures[@]}"
# Every picture the pages name exists.
grep -oh 'src="images/[^"]*"' "$folder"/*.html | sed 's/src="images\///; s/"$//' | sort -u | while read -r f; do
  [[ -f "$folder/images/$f" ]] || { echo "missing picture $f"; exit 1; }
done
echo "ok: ${#pictures[@]} pictures"
