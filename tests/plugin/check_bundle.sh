#!/bin/sh
# Checks the built component bundle: its library exports the two entries and
# nothing else and has no thread-local the loader allocates, its property
# list names the bundle identifier and the entry, and Resources/ holds every
# file the plug-in looks up, flat.
# Usage: check_bundle.sh BUNDLE_FOLDER BUNDLE_ID
set -u
bundle=$1
id=$2
status=0
fail() { echo "check_bundle: $*" >&2; status=1; }

exports=$(nm -D --defined-only "$bundle/Stemvolta.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "Stemvolta_Entry Stemvolta_ViewEntry " ] ||
  fail "the library exports [$exports], not just the two entries"

# The library's own thread-locals must sit in the loader's static block
# (STATIC_TLS): one of the default model in a library loaded with dlopen is
# allocated by the loader (malloc, under its lock) on each thread's first use,
# the host's audio thread at its first render.
if readelf -lW "$bundle/Stemvolta.so" | grep -q '^ *TLS '; then
  readelf -dW "$bundle/Stemvolta.so" | grep -q 'STATIC_TLS' ||
    fail "the library has thread-locals the loader allocates on each thread's first use"
fi

plist=$bundle/Resources/Info-gnustep.plist
grep -q "<string>$id</string>" "$plist" || fail "$plist does not name $id"
grep -q "<string>Stemvolta_Entry</string>" "$plist" || fail "$plist does not name the entry"

for name in background.png blue-knob.png blue-knob-small.png blue-knob-diffuse.png \
    blue-knob-diffuse-small.png knob-shadow.png knob-shadow-small.png textfield.png \
    shadows.png logo-anim.png plugname.png help-button.png dummy.txt \
    dnn-model-source0.model dnn-model-source1.model dnn-model-source2.model \
    dnn-model-source3.model QX-Stemvolta_manual-EN.pdf; do
  [ -s "$bundle/Resources/$name" ] || [ "$name" = dummy.txt -a -f "$bundle/Resources/$name" ] ||
    fail "Resources/$name is missing"
done
head -c 5 "$bundle/Resources/QX-Stemvolta_manual-EN.pdf" | grep -q '%PDF-' || fail "the manual is no PDF"
[ $status = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
