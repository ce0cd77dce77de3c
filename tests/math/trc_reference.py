#!/usr/bin/env python3
"""An independent TRC reader (the csv module, tab-delimited) that summarises
every TRC file of the real data folder: header values, marker names, and
per-marker sums, missing-sample counts and spot samples. The summary is
committed beside the tests (dataio/trc_summary.txt); the C++ reader must
reproduce it.

    python3 tests/math/trc_reference.py ../shared/realdata > tests/math/dataio/trc_summary.txt

A sample is missing when one of its fields is empty, absent or NaN; values
are rounded to single precision, as the reader stores them."""
import csv
import math
import os
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def summarise(path, out):
    name = os.path.basename(path)
    out.append('file %s' % name)
    with open(path, newline='') as f:
        rows = [[c.strip(' \r\n') for c in row] for row in csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE)]
    if not rows:
        out.append('error Failed to read the c3d file since fread failed')
        return
    if len(rows) < 5 or len(rows[2]) < 4:
        out.append('error The specified file does not comply with the TRC format')
        return
    values = dict(zip(rows[1], rows[2]))
    rate, frames = float(values['DataRate']), int(values['NumFrames'])
    names = [n for n in rows[3][2:] if n]
    data = [r for r in rows[5:] if any(r)][:frames]
    if not names:
        widest = 0
        for r in data:
            used = len(r)
            while used > 2 and r[used - 1] == '':
                used -= 1
            widest = max(widest, (used - 2 + 2) // 3 if used >= 2 else 0)
        names = ['Unlabel#%d' % (i + 1) for i in range(widest)]
    first = int(math.floor(abs(f32(rate * float(data[0][1]))) + 0.5)) * (1 if rate * float(data[0][1]) >= 0 else -1)
    out.append('header %d %d %s %d' % (len(names), frames, repr(f32(rate)), first))
    for m, label in enumerate(names):
        sums, missing, spots = [0.0, 0.0, 0.0], 0, []
        for f, r in enumerate(data):
            fields = [r[2 + 3 * m + k] if 2 + 3 * m + k < len(r) else '' for k in range(3)]
            xyz = [float(v) if v else math.nan for v in fields]
            if any(math.isnan(v) for v in xyz):
                missing += 1
                xyz = [0.0, 0.0, 0.0]
            xyz = [f32(v) for v in xyz]
            for k in range(3):
                sums[k] += xyz[k]
            if f in (0, len(data) // 2, len(data) - 1):
                spots.append('spot %d %d %s %s %s' % (m, f, repr(xyz[0]), repr(xyz[1]), repr(xyz[2])))
        out.append('marker %d %s %s %s %d|%s' % (m, repr(sums[0]), repr(sums[1]), repr(sums[2]), missing, label))
        out.extend(spots)


def main(root):
    folder = os.path.join(root, 'trc')
    out = []
    for name in sorted(os.listdir(folder)):
        if name.endswith('.trc'):
            summarise(os.path.join(folder, name), out)
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
