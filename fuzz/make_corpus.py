#!/usr/bin/python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/<target>/.

The seeds are committed; rerun this (with the system python, which has torch
and soundfile) when a target's input layout changes:

    /usr/bin/python3 fuzz/make_corpus.py

model      small networks of every layer kind, written by tools/nn/export_model.py
           and by hand
audiofile  short WAV, AIFF and FLAC files in several codings and channel counts, and a
           FLAC streamed to a pipe (its header gives no length)
state      valid state chunks and a preset list
learn      track lists naming the tracks the target's dataset folder holds
chain      host settings and sample blocks in each of the target's codings
aupreset   preset files as auhost writes them, and in the XML forms other
           writers use (references, CDATA, comments, empty elements)
property_list  bundle info dictionaries like the one the bundle ships
"""

import base64
import math
import os
import struct
import sys
import tempfile
import threading

import numpy as np
import soundfile
import torch
from torch import nn

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "nn"))
import export_model  # noqa: E402

CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def u32(*values):
    return struct.pack("<%dI" % len(values), *values)


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def models():
    torch.manual_seed(7)
    nets = {
        "dense_relu": nn.Sequential(nn.Linear(8, 4), nn.ReLU(), nn.Linear(4, 2), nn.Sigmoid()),
        "batchnorm": nn.Sequential(nn.BatchNorm1d(6), nn.Tanh()),
        "conv1d": nn.Sequential(nn.Conv1d(2, 3, 3), nn.ELU(alpha=0.5)),
        "conv2d_pool": nn.Sequential(nn.Conv2d(1, 2, 2), nn.MaxPool2d(2)),
        "lstm": nn.LSTM(3, 4),
        "embedding": nn.Embedding(16, 3),
        "softmax": nn.Sequential(nn.Linear(5, 5), nn.Softmax(dim=0)),
        "flatten_dense": nn.Sequential(nn.Flatten(0), nn.Linear(6, 2), nn.Softplus()),
    }
    for name, net in nets.items():
        net.eval()
        write("model", name + ".model", export_model.to_bytes(net))
    # By hand: a dense layer of 4 inputs and 2 units, linear.
    write("model", "hand_dense.model",
          u32(1, 1, 2, 4) + f32(*[0.5] * 8) + u32(2) + f32(0.1, -0.1) + u32(1))
    # A batch normalisation of 3, then a standalone activation (softsign).
    write("model", "hand_bn_act.model",
          u32(2, 12, 3) + f32(1, 2, 3) + u32(3) + f32(0, 0, 1) + u32(8, 4))
    # A flatten alone.
    write("model", "hand_flatten.model", u32(1, 6))


def sounds():
    t = np.arange(64) / 44100.0
    mono = (0.5 * np.sin(2 * math.pi * 440 * t)).astype(np.float32)
    stereo = np.stack([mono, -mono], axis=1)
    cases = [
        ("float.wav", "WAV", "FLOAT", mono),
        ("pcm16_stereo.wav", "WAV", "PCM_16", stereo),
        ("pcm24.aiff", "AIFF", "PCM_24", mono),
        ("float_stereo.aiff", "AIFF", "FLOAT", stereo),
        ("pcm16.flac", "FLAC", "PCM_16", mono),
        ("pcm24_stereo.flac", "FLAC", "PCM_24", stereo),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for name, fmt, subtype, data in cases:
            path = os.path.join(tmp, name)
            soundfile.write(path, data, 44100, format=fmt, subtype=subtype)
            with open(path, "rb") as f:
                write("audiofile", name, f.read())
    write("audiofile", "stream_stereo.flac", flac_through_pipe(stereo))


def flac_through_pipe(data):
    """A 24-bit FLAC written to a pipe: no seeking back, so its header gives
    no length (and libsndfile reports an error past its last frame)."""
    read_end, write_end = os.pipe()
    chunks = []

    def take():
        chunks.extend(iter(lambda: os.read(read_end, 65536), b""))

    drain = threading.Thread(target=take)
    drain.start()
    with soundfile.SoundFile(write_end, "w", 44100, data.shape[1], "PCM_24", format="FLAC",
                             closefd=False) as f:
        f.write(data)
    os.close(write_end)
    drain.join()
    os.close(read_end)
    return b"".join(chunks)


# Parameter defaults in index order: four levels (dB), four sensitivities
# (%), soft/hard (%), four unused.
DEFAULTS = [0.0] * 4 + [100.0] * 4 + [0.0] * 5


def states():
    write("state", "defaults", b"\0" + struct.pack("<13d", *DEFAULTS))
    levels = [-120.0, 12.0, -6.0, 3.0, 0.0, 50.0, 100.0, 25.0, 75.0, 1, 2, 3, 4]
    write("state", "levels", b"\0" + struct.pack("<13d", *levels))
    write("state", "short", b"\0" + struct.pack("<3d", 1.0, 2.0, 3.0))
    # A preset list: name (int32 length, bytes), initialised flag, state.
    name = b"my preset"
    write("state", "presets",
          b"\1" + struct.pack("<i", len(name)) + name + b"\1" + struct.pack("<13d", *levels))


def track_lists():
    write("learn", "good", b"good\n")
    write("learn", "all", b"good\nnan\nrate\nmissing\nshort\n")
    write("learn", "odd", b"good\r\n  \n../set/Mixtures\nnan \n\n")


def chain_input(rate_choice, block, layout, changes, blocks):
    out = bytes([rate_choice]) + struct.pack("<H", block - 1) + bytes([layout])
    out += bytes([len(changes)])
    for index, value in changes:
        out += bytes([index + 1]) + struct.pack("<d", value)
    for coding, samples in blocks:
        out += bytes([coding])
        if coding == 0:
            out += struct.pack("<%dh" % len(samples), *[int(s * 32767) for s in samples])
        elif coding == 1:
            out += struct.pack("<%dd" % len(samples), *samples)
        elif coding == 2:
            out += struct.pack("<%df" % len(samples), *samples)
    return out


def chains():
    def tone(n, offset=0, level=0.5):
        return [level * math.sin(0.06 * (i + offset)) for i in range(n)]

    # Rate choices index the target's table: 0 44100, 1 48000, 2 96000.
    stereo = [(0, tone(2 * 256, k * 256)) for k in range(6)]
    write("chain", "stereo_48000", chain_input(1, 256, 1 | 2, [], stereo))
    burst = [(0, tone(2 * 256)), (1, [float("nan"), float("inf")] + tone(510)), (0, tone(512))]
    write("chain", "nan_burst_96000", chain_input(2, 256, 1 | 2, [], burst))
    mono = [(2, tone(512, k * 512)) for k in range(4)]
    write("chain", "mono_44100_params",
          chain_input(0, 512, 0 | 2, [(0, -1e-9), (4, 0.5), (8, float("nan"))], mono))
    denormal = [(1, [5e-324 * (i % 3) for i in range(2 * 128)]) for _ in range(3)]
    write("chain", "denormals_48000", chain_input(1, 128, 1 | 2, [], denormal))
    # The shipped networks (layout without the small-model bits).
    write("chain", "shipped_48000", chain_input(1, 512, 1, [], stereo[:4]))


PLIST_HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
              b'<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
              b'"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
              b'<plist version="1.0">\n<dict>\n')
PLIST_TAIL = b"</dict>\n</plist>\n"


def plist(entries):
    """A flat property list of (key, element) pairs, tab-indented as written."""
    body = b"".join(b"\t<key>" + k + b"</key>\n\t" + v + b"\n" for k, v in entries)
    return PLIST_HEAD + body + PLIST_TAIL


def presets():
    # The plug-in's class info as auhost writes it: the state chunk (a
    # version byte, then 13 doubles) in <data>, keys in sorted order.
    chunk = b"\0" + struct.pack("<13d", *DEFAULTS)
    data = base64.b64encode(chunk)
    write("aupreset", "stemvolta.aupreset", plist([
        (b"data", b"<data>" + data + b"</data>"),
        (b"manufacturer", b"<integer>1131566702</integer>"),
        (b"name", b"<string>Untitled &amp; &lt;new&gt;</string>"),
        (b"subtype", b"<integer>1886479673</integer>"),
        (b"type", b"<integer>1635083896</integer>"),
        (b"version", b"<integer>0</integer>"),
    ]))
    # What other writers put in: wrapped Base64, empty elements, references,
    # CDATA, comments, reals, blanks alone.
    wrapped = b"\n\t".join(data[i:i + 36] for i in range(0, len(data), 36))
    write("aupreset", "forms.aupreset", plist([
        (b"data", b"<data>\n\t" + wrapped + b"\n\t</data>"),
        (b"empty", b"<string/>"),
        (b"nothing", b"<data></data>"),
        (b"caf&#233;", b"<string>&#x263A; &#65;<![CDATA[<raw> & ]]></string>"),
        (b"gain", b"<real>-6.25</real><!-- dB > 0 -->"),
        (b"tiny", b"<real>4.9406564584124654e-324</real>"),
        (b"big", b"<integer>-9223372036854775808</integer>"),
        (b"", b"<string>  </string>"),
        (b"quote", b"<string>&quot;&apos;</string>"),
    ]))
    # Refused forms: nested values, a value of another kind, a reference to
    # no character, an unended dictionary.
    write("aupreset", "refused_nested.aupreset",
          plist([(b"a", b"<dict><key>b</key><true/></dict>")]))
    write("aupreset", "refused_reference.aupreset",
          plist([(b"a", b"<string>&#xD800;</string>")]))
    write("aupreset", "refused_unended.aupreset",
          PLIST_HEAD + b"\t<key>a</key>\n\t<date>2020-01-01T00:00:00Z</date>\n")


def property_lists():
    # The bundle's own info dictionary, its placeholders filled in.
    def info(extra=()):
        return plist([
            (b"CFBundleIdentifier", b"<string>com.corvena.audiounit.Stemvolta</string>"),
            (b"CFBundleName", b"<string>Stemvolta</string>"),
            (b"CFBundleExecutable", b"<string>Stemvolta</string>"),
            (b"CFBundlePackageType", b"<string>BNDL</string>"),
            (b"CFBundleShortVersionString", b"<string>1.0.0</string>"),
            (b"ComponentType", b"<string>aufx</string>"),
            (b"ComponentSubType", b"<string>pqe9</string>"),
            (b"ComponentManufacturer", b"<string>CrVn</string>"),
            (b"ComponentVersion", b"<integer>65536</integer>"),
            (b"ComponentName", b"<string>Corvena: QX Stemvolta</string>"),
            (b"ComponentEntry", b"<string>Stemvolta_Entry</string>"),
            (b"ComponentViewEntry", b"<string>Stemvolta_ViewEntry</string>"),
        ] + list(extra))
    write("property_list", "bundle.plist", info())
    write("property_list", "nested.plist", info([
        (b"NSServices", b"<array><dict><key>x</key><string>y</string></dict><string/></array>"),
        (b"Document", b"<dict><key>deep</key><dict><key>z</key><integer>1</integer></dict></dict>"),
        (b"Enabled", b"<true/>"),
        (b"Disabled", b"<false/>"),
        (b"Hex", b"<integer>0x7f</integer>"),
        (b"Scale", b"<real>1.5e3</real>"),
        (b"Maker &amp; Co", b"<string>&lt;&quot;&apos;&gt;</string>"),
    ]))


def main():
    models()
    sounds()
    states()
    track_lists()
    chains()
    presets()
    property_lists()


if __name__ == "__main__":
    main()
