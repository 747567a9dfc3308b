#!/bin/sh
# Separates the bundled demo mix into its four stems the way a host does it:
# auhost loads Stemvolta.component through its exported entry and renders the
# mix once per stem, that stem soloed by parameters set through the host
# interface. It also saves the vocals setting as a preset and renders from
# the restored preset, and writes a screenshot of the editor. Each stem is
# checked against the off-host renderer's.
#
#   tools/render/demo.sh BUILD_DIR
#
# BUILD_DIR holds the built bundle and tools (e.g. build/release). Writes
# build/demo/{vocals,bass,drums,other}.wav (32-bit float WAV, the mix's length
# and rate), build/demo/vocals.aupreset, build/demo/vocals-from-preset.wav and
# build/demo/editor.png. The mix, tools/render/demo-mix.flac, is ten seconds of
# a held-out song of our own synthesised dataset.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
cd "$(dirname "$0")/../.."
build=$1
auhost="$build/tools/host/auhost"
bundle="$build/Stemvolta.component"
render="$build/tools/render/stemvolta-render"
mix=tools/render/demo-mix.flac
out=build/demo
python=/usr/bin/python3

for needed in "$auhost" "$render"; do
    if [ ! -x "$needed" ]; then
        echo "demo: no $needed (build first: make build)" >&2
        exit 1
    fi
done
if [ ! -d "$bundle" ]; then
    echo "demo: no $bundle (build first: make build)" >&2
    exit 1
fi
mkdir -p "$out/offhost"

# The settings that solo stem k: that level at 0 dB, the others at -120 dB.
names="Vocal Bass Drums Other"
solo() {
    settings=""
    j=0
    for name in $names; do
        if [ "$j" -eq "$1" ]; then level=0; else level=-120; fi
        settings="$settings --set $name=$level"
        j=$((j + 1))
    done
    echo "$settings"
}
levels() {
    list=""
    for j in 0 1 2 3; do
        if [ "$j" -eq "$1" ]; then level=0; else level=-120; fi
        list="${list:+$list,}$level"
    done
    echo "$list"
}

# Each stem through the bundle and through the off-host renderer, all at once.
stems="vocals bass drums other"
pids=""
k=0
for stem in $stems; do
    # shellcheck disable=SC2046
    "$auhost" "$bundle" render "$mix" "$out/$stem.wav" $(solo $k) &
    pids="$pids $!"
    "$render" --models plugin/resources --levels "$(levels $k)" "$mix" "$out/offhost/$stem.wav" &
    pids="$pids $!"
    k=$((k + 1))
done
failed=0
for pid in $pids; do
    wait "$pid" || failed=1
done
if [ "$failed" -ne 0 ]; then
    echo "demo: a render failed (see above)" >&2
    exit 1
fi

# A preset saved and restored: the vocals setting renders the same again.
# shellcheck disable=SC2046
"$auhost" "$bundle" save-preset "$out/vocals.aupreset" $(solo 0)
"$auhost" "$bundle" render "$mix" "$out/vocals-from-preset.wav" --preset "$out/vocals.aupreset"
"$auhost" "$bundle" editor --screenshot "$out/editor.png"

"$python" - "$mix" "$out" $stems <<'PY'
import math, os, sys
import numpy as np
import soundfile as sf

mix, out, stems = sys.argv[1], sys.argv[2], sys.argv[3:]

def rms_db(path):
    x, rate = sf.read(path, dtype="float64", always_2d=True)
    rms = math.sqrt(float(np.mean(x * x))) if x.size else 0.0
    return (20 * math.log10(rms) if rms > 0 else float("-inf")), x.shape[0] / rate

level, seconds = rms_db(mix)
print("Stemvolta demo: %s (%.1f s), RMS %.1f dBFS" % (mix, seconds, level))
worst = 0.0
for stem in stems:
    path = os.path.join(out, stem + ".wav")
    level, seconds = rms_db(path)
    ours, _ = sf.read(path, dtype="float64", always_2d=True)
    offhost, _ = sf.read(os.path.join(out, "offhost", stem + ".wav"), dtype="float64", always_2d=True)
    worst = max(worst, float(np.max(np.abs(ours - offhost))) if ours.shape == offhost.shape else math.inf)
    print("  %-7s -> %s  RMS %6.1f dBFS" % (stem, path, level))
again, _ = sf.read(os.path.join(out, "vocals-from-preset.wav"), dtype="float64", always_2d=True)
vocals, _ = sf.read(os.path.join(out, "vocals.wav"), dtype="float64", always_2d=True)
same = again.shape == vocals.shape and float(np.max(np.abs(again - vocals))) == 0.0
print("  preset  -> %s, restored: %s" % (os.path.join(out, "vocals.aupreset"),
                                         "same vocals" if same else "DIFFERENT vocals"))
print("  editor  -> %s" % os.path.join(out, "editor.png"))
print("  through the bundle vs off-host: largest sample difference %.3g" % worst)
sys.exit(0 if same and worst <= 1e-6 else 1)
PY
