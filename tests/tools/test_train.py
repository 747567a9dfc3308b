#!/usr/bin/python3
"""tools/train/train.py on a small synthetic set of training-data files.

    test_train.py [--predict path/to/nn-predict]

With --predict the written model files are also run by the engine and must
agree with PyTorch within 1e-5.
"""

import copy
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

# One thread each, set before numpy and torch load their pools: ctest runs
# the tests side by side, and spinning thread pools on a busy machine made a
# run many times slower.
for _var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS"):
    os.environ.setdefault(_var, "1")

import numpy as np  # noqa: E402
import torch  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "train"))
import records  # noqa: E402
import train  # noqa: E402

torch.set_num_threads(1)

PREDICT = None


def write_dat_set(folder, records, seed=3):
    """Four sources with distinct spectral shapes and random on/off levels;
    mix = their sum over four frames, masks = the loudest source per bin of the
    newest frame (ties to the lower stem), as the export mode defines them."""
    rng = np.random.default_rng(seed)
    bins = np.arange(train.BINS)
    shapes = np.stack([
        np.exp(-((bins - 90) / 25.0) ** 2),           # vocals: mid band
        np.exp(-bins / 12.0),                          # bass: lowest bins
        0.3 + 0.2 * np.sin(bins / 3.0) ** 2,           # drums: broad, combed
        np.exp(-((bins - 160) / 40.0) ** 2),          # other: upper band
    ])
    level = 10 ** rng.uniform(-1, 2, size=(records, 4)) * (rng.random((records, 4)) < 0.8)
    noise = rng.uniform(0.7, 1.3, size=(records, train.FRAMES, 4, train.BINS))
    sources = level[:, None, :, None] * shapes[None, None] * noise
    mix = sources.sum(axis=2).astype(np.float32)  # (records, frames, bins)
    newest = sources[:, -1]
    winner = np.argmax(newest, axis=1)  # first maximum: ties go to the lower stem
    os.makedirs(folder, exist_ok=True)
    mix.reshape(records, -1).tofile(os.path.join(folder, "mix.dat"))
    for k in range(4):
        (winner == k).astype(np.float32).tofile(os.path.join(folder, f"mask{k}.dat"))
    return mix, winner


def read_layer_ids(path):
    """Layer IDs of a model file, and the first layer's scale when it is a
    batch normalisation."""
    with open(path, "rb") as f:
        data = f.read()
    count, first = struct.unpack_from("<II", data, 0)
    scale = None
    if first == 12:
        (n,) = struct.unpack_from("<I", data, 8)
        scale = np.frombuffer(data, dtype="<f4", count=n, offset=12)
    return count, first, scale


class TrainTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def run_train(self, *args):
        return subprocess.run([sys.executable, os.path.join(ROOT, "tools", "train", "train.py"),
                               *args], capture_output=True, text=True)

    def train_in_process(self, *args):
        """train.main's exit code; argparse's refusals count as their code."""
        try:
            return train.main(list(args))
        except SystemExit as e:
            return e.code

    def learn_small_set(self, *extra):
        """Trains the four networks on 1200 records of write_dat_set, holding
        out 400 others; checks that they learned and that the engine agrees
        with PyTorch. Returns the training folder, the output folder and the
        summary."""
        data = os.path.join(self.dir, "data")
        val = os.path.join(self.dir, "val")
        out = os.path.join(self.dir, "out")
        write_dat_set(data, 1200, seed=3)
        write_dat_set(val, 400, seed=4)
        args = [data, "--out", out, "--val", val, "--hidden", "64", "--epochs", "3",
                "--batch", "32", "--lr", "3e-3", "--threads", "1", *extra]
        if PREDICT:
            args += ["--predict", PREDICT]
        done = self.run_train(*args)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(out, "train-summary.json")) as f:
            summary = json.load(f)
        # The untrained network predicts about 0.5 everywhere: BCE ln 2.
        for k, loss in enumerate(summary["val_loss"]):
            self.assertLess(loss, 0.35, f"stem {k} held-out loss {loss}")
        if PREDICT:
            self.assertLessEqual(summary["engine_max_difference"], 1e-5)
        return data, out, summary

    def test_learns_the_masks_and_writes_four_model_files(self):
        data, out, summary = self.learn_small_set("--checkpoints", "1")
        self.assertEqual(len(summary["checkpoints"]), 3)
        level = train.input_scale(train.open_records(data)[0], np.random.default_rng(1))
        for k in range(4):
            path = os.path.join(out, f"dnn-model-source{k}.model")
            self.assertTrue(os.path.isfile(path))
            self.assertLess(os.path.getsize(path), 8 * 1024 * 1024)
            count, first, scale = read_layer_ids(path)
            # scale, softsign, dense + relu, dense + sigmoid
            self.assertEqual((count, first), (4, 12))
            np.testing.assert_allclose(scale, 1.0 / level, rtol=1e-5)
            ckpt = os.path.join(summary["checkpoints"][0]["folder"], f"dnn-model-source{k}.model")
            self.assertTrue(os.path.isfile(ckpt))

    def test_one_stem_and_a_deeper_network(self):
        data = os.path.join(self.dir, "data")
        out = os.path.join(self.dir, "out")
        write_dat_set(data, 1000)
        done = self.run_train(data, "--out", out, "--stems", "2", "--hidden", "32,16",
                              "--epochs", "0.5", "--compression", "tanh", "--threads", "1")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(f for f in os.listdir(out) if f.endswith(".model")),
                         ["dnn-model-source2.model"])
        count, first, _ = read_layer_ids(os.path.join(out, "dnn-model-source2.model"))
        self.assertEqual((count, first), (5, 12))

    def test_joint_training_of_log_compressed_networks_with_averaged_weights(self):
        _, out, summary = self.learn_small_set("--compression", "log", "--joint",
                                               "--average", "0.99")
        self.assertTrue(summary["joint"])
        # scale, softsign, scale, lookup, flatten, dense + relu, dense + sigmoid
        count, first, _ = read_layer_ids(os.path.join(out, "dnn-model-source0.model"))
        self.assertEqual((count, first), (7, 12))

    def test_log_compression_covers_every_magnitude(self):
        """Silence, magnitudes far below and far above the scale, and values
        where softsign rounds to 1 all land on a row of the table, and the
        result grows with the magnitude like a logarithm. (An infinite input
        gives NaN, which the engine's lookup refuses: the frame's mask is 0.)"""
        level = np.full(train.INPUTS, 1e-3)
        layers = torch.nn.Sequential(train.level_scale(level), *train.log_compression())
        x = np.array([0.0, 1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e9, 1e30], dtype=np.float32)
        batch = np.zeros((1, train.INPUTS), dtype=np.float32)
        batch[0, :len(x)] = x
        with torch.no_grad():
            y = layers(torch.from_numpy(batch)).numpy()[0, :len(x)]
        self.assertTrue(np.all(np.isfinite(y)))
        self.assertTrue(np.all(np.diff(y[1:]) >= 0), y)
        # Between 1e-6 and 1 (x / level from 1e-3 to 1e3) the rows are the
        # logarithm to within a row's width; above, the rows grow coarse.
        ln = train.LOG_SCALE * np.log(x[3:6] / 1e-3)
        np.testing.assert_allclose(y[3:6], ln, atol=0.02)
        if PREDICT:
            model = torch.nn.Sequential(*layers, torch.nn.Linear(train.INPUTS, train.BINS),
                                        torch.nn.Sigmoid())
            paths = train.export_all([(0, model)], os.path.join(self.dir, "log"))
            worst = train.check_with_engine(PREDICT, [(0, model)], paths, batch, count=1)
            self.assertLessEqual(worst, 1e-5)

    def test_runs_of_any_length_keep_a_finite_learning_rate(self):
        model = torch.nn.Linear(2, 1)
        for steps in (1, 2, 7, 8, 20, 39, 40, 1000):
            with self.subTest(steps=steps):
                opt = torch.optim.Adam(model.parameters(), lr=1e-3)
                sched = train.one_cycle(opt, 1e-3, steps)
                for _ in range(steps):
                    opt.step()
                    sched.step()
                    lr = opt.param_groups[0]["lr"]
                    self.assertTrue(0 < lr <= 1e-3 * (1 + 1e-9), lr)

    def test_binary_masks_are_held_compactly_and_train_the_same(self):
        # 0/1 masks held as uint8 must give exactly the float batches; a mask
        # with any other value (here 0.5 in one, 0.25 in another) must stay float.
        data = os.path.join(self.dir, "data")
        write_dat_set(data, 3000)
        floats = [np.fromfile(os.path.join(data, f"mask{k}.dat"), dtype=np.float32)
                  .reshape(-1, train.BINS) for k in range(4)]
        mix, masks = train.open_records(data)
        self.assertEqual([m.dtype for m in masks], [np.uint8] * 4)
        mapped = [np.memmap(os.path.join(data, f"mask{k}.dat"), dtype=np.float32, mode="r")
                  .reshape(-1, train.BINS) for k in range(4)]
        compact = list(train.batches(mix, masks, 256, np.random.default_rng(5), chunk=512))
        plain = list(train.batches(mix, mapped, 256, np.random.default_rng(5), chunk=512))
        self.assertEqual(len(compact), len(plain))
        for (xa, ya), (xb, yb) in zip(compact, plain):
            np.testing.assert_array_equal(xa, xb)
            for a, b in zip(ya, yb):
                self.assertEqual(a.dtype, np.float32)
                np.testing.assert_array_equal(a, b)

        floats[1][2999, 7] = 0.5
        floats[2][0, 0] = 0.25
        for k in (1, 2):
            floats[k].tofile(os.path.join(data, f"mask{k}.dat"))
        _, masks = train.open_records(data)
        self.assertEqual([m.dtype for m in masks], [np.uint8, np.float32, np.float32, np.uint8])
        self.assertEqual(masks[1][2999, 7], 0.5)

    def test_trains_from_compact_parts_as_from_the_export(self):
        # The same records from a folder of compact parts: the same steps, a
        # loss within float16's rounding of the export's, and the summary says so.
        data = os.path.join(self.dir, "data")
        mix, _ = write_dat_set(data, 3000)
        (mix * np.float32(2.0 ** -10)).tofile(os.path.join(data, "mix.dat"))  # export levels
        parts = os.path.join(self.dir, "parts")
        for first in (0, 2000):
            part = os.path.join(self.dir, f"dat-{first}")
            os.makedirs(part)
            for name, width in [("mix.dat", train.INPUTS)] + [
                    (f"mask{k}.dat", train.BINS) for k in range(4)]:
                np.fromfile(os.path.join(data, name), dtype=np.float32).reshape(-1, width)[
                    first:first + 2000].tofile(os.path.join(part, name))
            records.append(part, os.path.join(parts, f"part-{first}"))
        summaries = {}
        for label, folder in (("export", data), ("compact", parts)):
            out = os.path.join(self.dir, "out-" + label)
            code = self.train_in_process(folder, "--out", out, "--epochs", "0.5", "--hidden",
                                         "16", "--threads", "1", "--compression", "log-trained",
                                         "--joint", "--batch", "100")
            self.assertEqual(code, 0)
            with open(os.path.join(out, "train-summary.json")) as f:
                summaries[label] = json.load(f)
        self.assertEqual([s["compact"] for s in summaries.values()], [False, True])
        self.assertEqual(summaries["export"]["steps"], summaries["compact"]["steps"])
        np.testing.assert_allclose(summaries["compact"]["train_loss"],
                                   summaries["export"]["train_loss"], rtol=1e-3)

    def test_shared_lookup_gives_each_networks_own_result_and_gradients(self):
        # The joint training looks up every network's table from one set of
        # rows; each network run on its own is the reference.
        level = np.full(train.INPUTS, 1e-3)
        rng = np.random.default_rng(9)
        x = torch.from_numpy((10 ** rng.uniform(-7, 0, (64, train.INPUTS))).astype(np.float32))
        torch.manual_seed(2)
        nets = [(k, train.build_model(level, [8], "log-trained")) for k in range(4)]
        for _, m in nets:  # tables that differ between the networks
            with torch.no_grad():
                m[train.LOOKUP_AT].weight.add_(torch.randn_like(m[train.LOOKUP_AT].weight))
        self.assertIsNotNone(train.shared_front(nets))
        plain = copy.deepcopy(nets)
        fast = train.predictions(nets, x, joint=True)
        slow = train.normalised([m(x) for _, m in plain])
        sum(p.sum() * (i + 1) for i, p in enumerate(fast)).backward()
        sum(p.sum() * (i + 1) for i, p in enumerate(slow)).backward()
        for a, b in zip(fast, slow):
            torch.testing.assert_close(a, b, rtol=0, atol=0)
        for (_, m), (_, r) in zip(nets, plain):
            for pa, pb in zip(m.parameters(), r.parameters()):
                if pa.requires_grad:
                    torch.testing.assert_close(pa.grad, pb.grad, rtol=1e-5, atol=1e-7)
        # Networks that do not read the same rows run one by one.
        other = train.build_model(np.full(train.INPUTS, 2e-3), [8], "log-trained")
        self.assertIsNone(train.shared_front(nets[:3] + [(3, other)]))
        self.assertIsNone(train.shared_front(
            [(0, train.build_model(level, [8], "softsign"))] * 4))

    def test_refuses_files_that_do_not_fit(self):
        good = os.path.join(self.dir, "good")
        write_dat_set(good, 50)
        def append(path, data, mode="ab"):
            with open(path, mode) as f:
                f.write(data)

        def spoil_value(path, index, value):
            values = np.fromfile(path, dtype="<f4")
            values[index] = value
            values.tofile(path)

        cases = {
            "missing mask": lambda d: os.remove(os.path.join(d, "mask3.dat")),
            "empty mix": lambda d: append(os.path.join(d, "mix.dat"), b"", "wb"),
            "partial record": lambda d: append(os.path.join(d, "mix.dat"), b"\0" * 8),
            "count mismatch": lambda d: append(os.path.join(d, "mask1.dat"),
                                               b"\0" * 4 * train.BINS),
            # Non-finite records would train the networks to NaN.
            "NaN magnitude": lambda d: spoil_value(os.path.join(d, "mix.dat"), 40, np.nan),
            "infinite magnitude": lambda d: spoil_value(os.path.join(d, "mix.dat"), 7, np.inf),
            "NaN mask": lambda d: spoil_value(os.path.join(d, "mask2.dat"), 3, np.nan),
        }
        for label, spoil in cases.items():
            with self.subTest(label):
                d = os.path.join(self.dir, label.replace(" ", "-"))
                write_dat_set(d, 50)
                spoil(d)
                code = self.train_in_process(d, "--out", os.path.join(self.dir, "o"),
                                             "--epochs", "0.1")
                self.assertEqual(code, 2)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "o", "dnn-model-source0.model")))
        for bad in (["--stems", "4"], ["--hidden", "0"], ["--epochs", "0"], ["--stems", "x"],
                    ["--joint", "--stems", "0,1"], ["--average", "1"],
                    ["--weight-power", "-0.5"], ["--weight-power", "nan"]):
            with self.subTest(bad):
                code = self.train_in_process(good, "--out", os.path.join(self.dir, "o"), *bad)
                self.assertNotEqual(code, 0)


if __name__ == "__main__":
    if "--predict" in sys.argv:
        i = sys.argv.index("--predict")
        PREDICT = sys.argv[i + 1]
        del sys.argv[i:i + 2]
    unittest.main(verbosity=2)
