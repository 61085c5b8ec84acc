#!/usr/bin/env bash
# Times the command-line conversion resizing one 6000 x 4000 JPEG to
# 800 x 600 (interpolation methods 2, 5 and 6) against ImageMagick's convert
# with the point filter, GraphicsMagick's gm convert, vipsthumbnail, and
# djpeg | cjpeg (decode and re-encode at full size, no resize: the codec
# floor). Prints the best of RUNS wall times, the peak resident memory, and
# each time's ratio to ImageMagick and to the codec floor.
#
# Usage: bench/picture_resize.sh [conversion program] [runs]
# The conversion program takes the program's switches (-in, -out, -w, ...);
# by default the program of the default build (or, without the window layer,
# its engine-only test driver). It runs with a home folder of its own.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-}
if [[ -z $prog ]]; then
  prog=$here/build/default/bin/ostrilla
  [[ -x $prog ]] || prog=$here/build/default/tests/app/cmdline_conversion_driver
fi
runs=${2:-3}
[[ -x $prog ]] || { echo "no conversion program at $prog (build the default preset)" >&2; exit 1; }
for tool in convert gm vipsthumbnail djpeg cjpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/picture_resize.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/in/photo.jpg
mkdir -p "$work/in" "$work/out" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home XDG_RUNTIME_DIR=$work/home
unset DISPLAY WAYLAND_DISPLAY
# A photo-like picture: smooth colour with noise, so the codec does real work.
convert -size 6000x4000 gradient:'#204060-#e0c080' -attenuate 0.4 +noise Gaussian -quality 90 "$src"

# best_of <label> <command...>: prints "label seconds peakKiB".
best_of() {
  local label=$1; shift
  local best="" mem=0
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || { echo "$label failed" >&2; exit 1; }
    local out
    out=$(tail -1 "$work/time")
    local t=${out% *} m=${out#* }
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; fi
    ((m > mem)) && mem=$m
  done
  echo "$label $best $mem"
}

results=()
for m in 2 5 6; do
  results+=("$(best_of "ours-method-$m" "$prog" -in "$src" -out "$work/out" -w 800 -h 600 -interpolation "$m" -suffix "m$m")")
done
results+=("$(best_of imagemagick-point convert "$src" -filter point -resize '800x600!' -quality 90 "$work/out/im.jpg")")
results+=("$(best_of gm-point gm convert "$src" -filter point -resize '800x600!' -quality 90 "$work/out/gm.jpg")")
results+=("$(best_of vipsthumbnail vipsthumbnail "$src" -s '800x600!' -o "$work/out/vips.jpg[Q=90]")")
results+=("$(best_of codec-floor bash -c "djpeg '$src' | cjpeg -quality 90 > '$work/out/floor.jpg'")")

im=$(printf '%s\n' "${results[@]}" | awk '$1=="imagemagick-point"{print $2}')
floor=$(printf '%s\n' "${results[@]}" | awk '$1=="codec-floor"{print $2}')
printf '%-20s %9s %10s %8s %8s\n' tool seconds peak_MiB "/IM" "/floor"
printf '%s\n' "${results[@]}" | awk -v im="$im" -v floor="$floor" \
  '{printf "%-20s %9.3f %10.1f %8.2f %8.2f\n", $1, $2, $3/1024, $2/im, $2/floor}'
