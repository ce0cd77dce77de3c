#!/usr/bin/env python3
"""An independent BVH parser (a recursive-descent reading of the token
stream) that summarises every BVH file of the real data folder: counts,
frame time, and per joint its name, index, offset, channels, indentation
depth and per-channel sums and spot values. The summary is committed beside
the tests (dataio/bvh_summary.txt); the C++ reader must reproduce it.

    python3 tests/math/bvh_reference.py ../shared/realdata > tests/math/dataio/bvh_summary.txt
"""
import os
import sys


def parse(path):
    with open(path, newline='') as f:
        text = f.read()
    lines = [l.rstrip('\r') for l in text.split('\n')]
    hier_end = next(i for i, l in enumerate(lines) if l.strip() == 'MOTION')
    toks = ' '.join(lines[:hier_end]).replace('\t', ' ').split()
    pos = 0
    joints = []

    def node(kind, name, depth):
        nonlocal pos
        j = {'name': name, 'index': -1 if kind == 'End' else len([x for x in joints if x['index'] >= 0]),
             'depth': depth, 'channels': [], 'offset': None}
        joints.append(j)
        assert toks[pos] == '{'
        pos += 1
        while toks[pos] != '}':
            t = toks[pos]
            if t == 'OFFSET':
                j['offset'] = [float(x) for x in toks[pos + 1:pos + 4]]
                pos += 4
            elif t == 'CHANNELS':
                n = int(toks[pos + 1])
                j['channels'] = toks[pos + 2:pos + 2 + n]
                pos += 2 + n
            elif t == 'JOINT':
                pos += 2
                node('JOINT', toks[pos - 1], depth + 1)
            elif t == 'End':
                pos += 2
                node('End', 'End_' + toks[pos - 1], depth + 1)
            else:
                raise ValueError(t)
        pos += 1

    assert toks[0] == 'HIERARCHY' and toks[1] == 'ROOT'
    pos = 3
    node('ROOT', toks[2], 0)
    frames = frame_time = None
    rows = []
    for l in lines[hier_end + 1:]:
        p = l.replace('\t', ' ').split()
        if not p:
            continue
        if p[0] == 'Frames:':
            frames = int(p[1])
        elif p[0] == 'Frame':
            frame_time = float(p[-1])
        else:
            rows.append([float(x) for x in p])
    return joints, frames, frame_time, rows


def summarise(path, out):
    joints, frames, frame_time, rows = parse(path)
    out.append('file %s' % os.path.basename(path))
    out.append('counts %d %d %d %r' % (len([j for j in joints if j['index'] >= 0]), frames, len(rows), frame_time))
    col = 0
    for j in joints:
        out.append('joint %d %d %s %s' % (j['index'], j['depth'], j['name'], ' '.join(repr(x) for x in j['offset'])))
        if j['index'] < 0:
            continue
        out.append('channels %s' % ' '.join(j['channels']) if j['channels'] else 'channels')
        for c, name in enumerate(j['channels']):
            values = [r[col + c] for r in rows]
            total = 0.0
            for v in values:
                total += v
            mid = len(values) // 2
            out.append('motion %d %r %r %r %r' % (c, total, values[0], values[mid], values[-1]))
        col += len(j['channels'])


def main():
    root = os.path.join(sys.argv[1], 'bvh')
    out = []
    for name in sorted(os.listdir(root)):
        if name.endswith('.bvh'):
            summarise(os.path.join(root, name), out)
    print('\n'.join(out))


if __name__ == '__main__':
    main()
