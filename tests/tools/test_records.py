#!/usr/bin/python3
"""tools/train/records.py: the compact form of the export's training records."""

import os
import sys
import tempfile
import unittest

import numpy as np

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "train"))
import records  # noqa: E402

BINS, FRAMES = records.BINS, records.FRAMES


def write_export(folder, streams, seed):
    """Export files as the export mode writes them: each stream is one run of
    an analysis engine, whose records hold the last four frames of a frame
    sequence (zeros before its first frame), one record per frame. Returns the
    mix records (n, 1024) and the owner of each bin (n, 256)."""
    rng = np.random.default_rng(seed)
    mixes, owners = [], []
    for length in streams:
        frames = np.concatenate([np.zeros((FRAMES - 1, BINS)),
                                 10 ** rng.uniform(-9, -1, size=(length, BINS))])
        frames[FRAMES - 1 + length // 2] = 0  # a silent frame
        mixes.append(np.stack([frames[i:i + FRAMES].reshape(-1) for i in range(length)]))
        owners.append(rng.integers(0, 4, size=(length, BINS)))
    mix = np.concatenate(mixes).astype(np.float32)
    owner = np.concatenate(owners)
    os.makedirs(folder, exist_ok=True)
    mix.tofile(os.path.join(folder, "mix.dat"))
    for k in range(4):
        (owner == k).astype(np.float32).tofile(os.path.join(folder, f"mask{k}.dat"))
    return mix, owner


class CompactRecordsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def test_round_trip_keeps_every_record_and_each_frame_once(self):
        # Two exports appended to one folder, the first made of two streams
        # (a record that does not continue the one before keeps its own
        # history); chunks of 7 records put stream and chunk edges apart.
        mix_a, owner_a = write_export(self.path("a"), [20, 9], seed=1)
        mix_b, owner_b = write_export(self.path("b"), [15], seed=2)
        compact = self.path("compact")
        self.assertEqual(records.append(self.path("a"), compact, chunk=7), 29)
        self.assertEqual(records.append(self.path("b"), compact, chunk=7), 15)
        mix, masks = records.load_compact(compact)
        want = np.concatenate([mix_a, mix_b])
        owner = np.concatenate([owner_a, owner_b])
        self.assertEqual(len(mix), 44)
        self.assertEqual(mix.shape, (44, 1024))
        # One frame per record, and three of history per stream.
        self.assertEqual(len(mix.frames), 44 + 3 * 3)
        got = mix[np.arange(44)]
        np.testing.assert_allclose(got, want, rtol=2.0 ** -11, atol=2.0 ** -40)
        np.testing.assert_array_equal(got == 0, want == 0)
        # Every way the trainer indexes records agrees.
        np.testing.assert_array_equal(mix[5], got[5])
        np.testing.assert_array_equal(mix[3:9], got[3:9])
        np.testing.assert_array_equal(mix[np.array([40, 2]), 768:], got[[40, 2], 768:])
        for k in range(4):
            np.testing.assert_array_equal(masks[k][np.arange(44)], owner == k)
            self.assertEqual(masks[k][np.array([3])].dtype, np.uint8)
        # The same exports as parts of a folder, read in name order.
        records.append(self.path("b"), self.path("parts", "part-1"))
        records.append(self.path("a"), self.path("parts", "part-0"))
        os.makedirs(self.path("parts", "part-2-unfinished"))
        parts_mix, parts_masks = records.load_compact(self.path("parts"))
        np.testing.assert_array_equal(parts_mix[np.arange(44)], got)
        for k in range(4):
            np.testing.assert_array_equal(parts_masks[k][np.arange(44)], owner == k)

    def test_refuses_what_it_cannot_hold_and_writes_nothing(self):
        compact = self.path("compact")
        cases = []
        write_export(self.path("soft"), [6], seed=3)
        np.full(6 * BINS, 0.5, np.float32).tofile(self.path("soft", "mask1.dat"))
        cases.append(("soft", "not one-hot"))
        write_export(self.path("two"), [6], seed=4)
        np.ones(6 * BINS, np.float32).tofile(self.path("two", "mask0.dat"))
        np.ones(6 * BINS, np.float32).tofile(self.path("two", "mask3.dat"))
        cases.append(("two", "not one-hot"))
        for value, name in ((1.0, "loud"), (np.nan, "nan")):
            mix, _ = write_export(self.path(name), [6], seed=5)
            mix[2, 100] = value
            mix.tofile(self.path(name, "mix.dat"))
            cases.append((name, "float16"))
        write_export(self.path("short"), [6], seed=6)
        np.zeros(5 * BINS, np.float32).tofile(self.path("short", "mask2.dat"))
        cases.append(("short", "holds 5 records"))
        os.makedirs(self.path("missing"))
        cases.append(("missing", "missing"))
        for name, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(records.RecordError, message):
                    records.append(self.path(name), compact)
                self.assertFalse(any(os.path.getsize(self.path("compact", f))
                                     for f in records.COMPACT_FILES
                                     if os.path.exists(self.path("compact", f))))

    def test_refuses_a_broken_compact_folder(self):
        write_export(self.path("a"), [8], seed=7)
        compact = self.path("compact")
        records.append(self.path("a"), compact)
        with open(self.path("compact", records.OWNER_FILE), "ab") as f:
            f.write(b"\0")
        with self.assertRaisesRegex(records.RecordError, "do not fit together"):
            records.load_compact(compact)
        # A frame that is not finite (written by something else) is refused.
        spoilt = self.path("spoilt")
        records.append(self.path("a"), spoilt)
        frames = np.fromfile(self.path("spoilt", records.FRAME_FILE), dtype="<f2")
        frames[BINS + 5] = np.inf
        frames.tofile(self.path("spoilt", records.FRAME_FILE))
        with self.assertRaisesRegex(records.RecordError, "non-finite"):
            records.load_compact(spoilt)
        os.remove(self.path("compact", records.NEWEST_FILE))
        with self.assertRaisesRegex(records.RecordError, "only some"):
            records.append(self.path("a"), compact)
        with self.assertRaisesRegex(records.RecordError, "not a compact"):
            records.load_compact(compact)
        with self.assertRaisesRegex(records.RecordError, "not a compact"):
            records.load_compact(self.path("nowhere"))


if __name__ == "__main__":
    unittest.main()
