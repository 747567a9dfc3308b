#!/usr/bin/python3
"""Training records of the export mode, held compactly.

The export writes every record whole: "mix.dat" holds four mel frames per
record (4 KB) although consecutive records of one export share three of them,
and the four mask files hold one float per bin and stem although exactly one
stem owns each bin. The compact form keeps each frame once and the owner of
each bin, 768 bytes a record instead of 8 KB, so that several times more
training songs fit in memory and on disk.

A compact folder:

    frames.f16   float16, (frames, 256): every distinct mel frame in export
                 order, scaled by HALF_SCALE (exact both ways; each magnitude
                 within a relative 2^-11 of the float32 one, values below
                 2^-30 coarser)
    newest.u32   uint32, (records,): where record i's newest frame is; its
                 four frames, oldest first, are frames[newest[i] - 3 .. newest[i]]
    owner.u8     uint8, (records, 256): the stem whose ideal mask is 1 in
                 that bin (0 vocals, 1 bass, 2 drums, 3 other)

All little-endian, no header. `append` adds an export's records to a folder
(made when missing), so the training split can be exported and compacted a
part at a time and its audio and .dat files deleted in between.
"""

import os
import sys

import numpy as np

BINS = 256
FRAMES = 4
INPUTS = BINS * FRAMES
STEMS = 4
HALF_SCALE = 2.0 ** 16
FRAME_FILE = "frames.f16"
NEWEST_FILE = "newest.u32"
OWNER_FILE = "owner.u8"
COMPACT_FILES = (FRAME_FILE, NEWEST_FILE, OWNER_FILE)


class RecordError(Exception):
    """Record files that are missing, do not fit together or cannot be held
    compactly."""


def dat_files(folder):
    """Memory maps of an export folder: mix.dat (n, 1024) and the four masks
    (n, 256), float32. Raises RecordError when a file is missing, empty, not
    a whole number of records, or when the files disagree on the count."""
    def load(name, width):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            raise RecordError(f"{path}: missing")
        size = os.path.getsize(path)
        if size == 0:
            raise RecordError(f"{path}: empty")
        if size % (width * 4):
            raise RecordError(f"{path}: {size} bytes is not a whole number of "
                              f"{width}-float records")
        return np.memmap(path, dtype="<f4", mode="r").reshape(-1, width)

    mix = load("mix.dat", INPUTS)
    masks = [load(f"mask{k}.dat", BINS) for k in range(STEMS)]
    for k, m in enumerate(masks):
        if len(m) != len(mix):
            raise RecordError(f"mask{k}.dat holds {len(m)} records, mix.dat {len(mix)}")
    return mix, masks


def check_finite(array, name, chunk=65536):
    """Raises RecordError naming the first record that holds a NaN or an
    infinity (they would train the networks to NaN); reads in chunks."""
    for b in range(0, len(array), chunk):
        part = np.asarray(array[b:b + chunk])
        bad = ~np.isfinite(part).reshape(len(part), -1).all(axis=1)
        if bad.any():
            raise RecordError(f"{name}: record {b + int(np.argmax(bad))} holds a "
                              "non-finite value")


def is_compact(folder):
    return all(os.path.isfile(os.path.join(folder, f)) for f in COMPACT_FILES)


def _frame_count(folder):
    path = os.path.join(folder, FRAME_FILE)
    return os.path.getsize(path) // (BINS * 2) if os.path.isfile(path) else 0


def append(dat_folder, folder, chunk=65536):
    """Adds the records of the export folder dat_folder to the compact folder
    (made when missing). Returns the number of records added. Raises
    RecordError, before anything is written, when the export's files do not
    fit together; and, part-way, when a mask is not one-hot per bin or a
    magnitude does not fit float16 once scaled (the folder then holds a
    partial append and must be made anew)."""
    mix, masks = dat_files(dat_folder)
    os.makedirs(folder, exist_ok=True)
    if not is_compact(folder) and any(
            os.path.exists(os.path.join(folder, f)) for f in COMPACT_FILES):
        raise RecordError(f"{folder}: holds only some of {', '.join(COMPACT_FILES)}")
    base = _frame_count(folder)
    top = np.finfo(np.float16).max / HALF_SCALE
    previous = None  # the last record of the previous chunk
    with open(os.path.join(folder, FRAME_FILE), "ab") as ff, \
            open(os.path.join(folder, NEWEST_FILE), "ab") as nf, \
            open(os.path.join(folder, OWNER_FILE), "ab") as of:
        for b in range(0, len(mix), chunk):
            part = np.asarray(mix[b:b + chunk])
            if not np.all(np.abs(part) <= top):  # also refuses NaN
                raise RecordError(f"{dat_folder}/mix.dat: a magnitude near record "
                                  f"{b} does not fit float16 scaled by 2^16")
            # A record continues the one before when its three older frames
            # are that record's three newest; then only its newest is new.
            before = np.empty_like(part)
            before[1:] = part[:-1]
            if previous is not None:
                before[0] = previous
            follows = np.all(part[:, :INPUTS - BINS] == before[:, BINS:], axis=1)
            follows[0] &= previous is not None
            new = np.ones((len(part), FRAMES), dtype=bool)
            new[follows, :FRAMES - 1] = False
            newest = base + np.cumsum(new.sum(axis=1)) - 1
            if newest[-1] >= 2 ** 32:
                raise RecordError(f"{folder}: more than 2^32 frames")
            stack = np.stack([np.asarray(m[b:b + chunk]) for m in masks])
            if not (np.all((stack == 0) | (stack == 1)) and np.all(stack.sum(axis=0) == 1)):
                raise RecordError(f"{dat_folder}: masks near record {b} are not one-hot per bin")
            scaled = part.reshape(-1, FRAMES, BINS)[new] * np.float32(HALF_SCALE)
            scaled.astype("<f2").tofile(ff)
            newest.astype("<u4").tofile(nf)
            np.argmax(stack, axis=0).astype(np.uint8).tofile(of)
            base = int(newest[-1]) + 1
            previous = part[-1]
    return len(mix)


class FrameRecords:
    """The model inputs of a compact folder, indexed like the (n, 1024) float32
    map of mix.dat (an integer, a slice, an index array, or a tuple of those
    whose first picks records); gives float32."""

    def __init__(self, frames, newest):
        self.frames = frames
        self.newest = newest
        self.shape = (len(newest), INPUTS)

    def __len__(self):
        return len(self.newest)

    def __getitem__(self, key):
        if isinstance(key, tuple):
            return self[key[0]][(slice(None),) + key[1:]]
        single = np.isscalar(key)
        at = np.atleast_1d(self.newest[key]).astype(np.int64)
        rows = self.frames[at[:, None] + np.arange(1 - FRAMES, 1)]
        x = rows.astype(np.float32).reshape(len(at), INPUTS) * np.float32(1.0 / HALF_SCALE)
        return x[0] if single else x


class OwnerMask:
    """Stem k's ideal 0/1 mask from a compact folder's owners, indexed like the
    (n, 256) map of its mask file; gives uint8."""

    def __init__(self, owner, stem):
        self.owner = owner
        self.stem = stem
        self.shape = owner.shape

    def __len__(self):
        return len(self.owner)

    def __getitem__(self, key):
        return (self.owner[key] == self.stem).astype(np.uint8)


def compact_parts(folder):
    """The compact folders that load_compact reads from folder: the folder
    itself when it is compact, else its compact subfolders in name order."""
    if is_compact(folder):
        return [folder]
    if not os.path.isdir(folder):
        return []
    subs = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    return [sub for sub in subs if os.path.isdir(sub) and is_compact(sub)]


def load_compact(folder):
    """The records of a compact folder, or of every compact subfolder of it in
    name order (one after another), in memory: (FrameRecords, [OwnerMask] * 4).
    Raises RecordError when there is none or their files do not fit together."""
    parts = compact_parts(folder)
    if not parts:
        raise RecordError(f"{folder}: not a compact record folder, nor holds any")
    sizes = []
    for part in parts:
        size = {f: os.path.getsize(os.path.join(part, f)) for f in COMPACT_FILES}
        count = size[NEWEST_FILE] // 4
        if size[FRAME_FILE] % (BINS * 2) or size[NEWEST_FILE] % 4 or not count \
                or size[OWNER_FILE] != count * BINS:
            raise RecordError(f"{part}: file sizes do not fit together")
        sizes.append((size[FRAME_FILE] // (BINS * 2), count))
    frames = np.empty((sum(f for f, _ in sizes), BINS), dtype="<f2")
    newest = np.empty(sum(n for _, n in sizes), dtype=np.int64)
    owner = np.empty((len(newest), BINS), dtype=np.uint8)
    at_frame = at_record = 0
    for part, (count_frames, count) in zip(parts, sizes):
        span = slice(at_record, at_record + count)
        frames[at_frame:at_frame + count_frames] = np.fromfile(
            os.path.join(part, FRAME_FILE), dtype="<f2").reshape(-1, BINS)
        newest[span] = np.fromfile(os.path.join(part, NEWEST_FILE), dtype="<u4")
        if newest[span].min() < FRAMES - 1 or newest[span].max() >= count_frames:
            raise RecordError(f"{part}: a record points outside its frames")
        newest[span] += at_frame
        owner[span] = np.fromfile(os.path.join(part, OWNER_FILE),
                                  dtype=np.uint8).reshape(-1, BINS)
        at_frame += count_frames
        at_record += count
    check_finite(frames, f"{folder}: {FRAME_FILE}")
    return FrameRecords(frames, newest), [OwnerMask(owner, k) for k in range(STEMS)]


def main(argv=None):
    import argparse
    ap = argparse.ArgumentParser(description="Adds the training records of an export "
                                 "folder to a compact folder (made when missing).")
    ap.add_argument("export", help="folder with mix.dat and mask0.dat .. mask3.dat")
    ap.add_argument("compact", help="compact folder")
    args = ap.parse_args(argv)
    try:
        count = append(args.export, args.compact)
    except RecordError as e:
        print(f"records: {e}", file=sys.stderr)
        return 1
    print(f"records: {count} records of {args.export} added to {args.compact}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
