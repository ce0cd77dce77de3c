#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz harnesses into a folder: C3D
files of each processor type and storage, with analog channels and events,
and TRC files with names, gaps and NaN samples; and the size and number
cases of the readers: a BVH root with many sibling joints, STL fans and
duplicated facets, binary STL record counts that disagree with the size,
non-finite and unreadable corners, a C3D file with a NaN point scale."""
import math
import os
import struct
import sys


def c3d(proc, real, points=2, channels=2, samples=2, frames=3):
    end = '>' if proc == 86 else '<'
    h = bytearray(512)
    h[0], h[1] = 2, 0x50
    scale = -0.1 if real else 0.1
    def word(n, v):
        struct.pack_into(end + 'H', h, 2 * (n - 1), v)
    def realv(v):
        b = struct.pack(end + 'f', v)
        if proc == 85 and v != 0.0:  # DEC: halves exchanged, exponent + 2
            le = struct.pack('<f', v)
            b = bytes([le[2], (le[3] + 1) & 0xFF, le[0], le[1]])
        return b
    word(2, points), word(3, channels * samples), word(4, 1), word(5, frames), word(10, samples)
    h[12:16] = realv(scale)
    h[20:24] = realv(50.0)
    word(151, 1)
    h[304:308] = realv(1.0)
    h[396:400] = b'HS  '
    recs = []
    def group(name, gid):
        recs.append((len(name), gid, name.encode(), b'\x00'))
    def param(g, name, typ, dims, data):
        recs.append((len(name), g, name.encode(), bytes([typ & 0xFF, len(dims)]) + bytes(dims) + data + b'\x00'))
    group('POINT', -1)
    param(1, 'LABELS', -1, [2, points], b''.join(b'P%d' % i for i in range(points)))
    group('ANALOG', -2)
    param(2, 'LABELS', -1, [2, channels], b''.join(b'A%d' % i for i in range(channels)))
    param(2, 'OFFSET', 2, [channels], b''.join(struct.pack(end + 'h', 1) for _ in range(channels)))
    param(2, 'SCALE', 4, [channels], b''.join(realv(0.5) for _ in range(channels)))
    param(2, 'GEN_SCALE', 4, [], realv(2.0))
    sec = bytearray([0, 0, 1, proc])
    for i, (n, g, name, rest) in enumerate(recs):
        off = 0 if i == len(recs) - 1 else 2 + len(rest)
        sec += struct.pack('b', n) + struct.pack('b', g) + name + struct.pack(end + 'h', off) + rest
    sec += b'\x00' * (512 - len(sec))
    word(9, 3)
    data = bytearray()
    for f in range(frames):
        for p in range(points):
            for v in (f + p, 2.0, 3.0, 0x0305 if p == 0 else -1):
                data += realv(float(v)) if real else struct.pack(end + 'h', int(v) if v >= 0 else -1)
        for s in range(samples * channels):
            data += realv(float(s)) if real else struct.pack(end + 'h', s)
    return bytes(h) + bytes(sec) + bytes(data)


TRC = ("PathFileType\t4\t(X/Y/Z)\tseed.trc\n"
       "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n"
       "100\t100\t3\t2\tmm\t100\t1\t3\n"
       "Frame#\tTime\tA\t\t\tB c\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n\n"
       "1\t0.00\t1\t2\t3\t4\t5\t6\n2\t0.01\t\t\t\tNaN\tnan\t1e3\n3\t0.02\t1.5\t-2\t3\n")

BVH = ("HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
       "\tJOINT Knee\n\t{\n\t\tOFFSET 0 -4.5 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
       "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -4 0\n\t\t}\n\t}\n}\n"
       "MOTION\nFrames: 2\nFrame Time: 0.0083333\n1 2 3 4 5 6 7 8 9\n 1.5\t-2e1 3 4 5 6 7 8\n")


def many_siblings_bvh(n):
    lines = ['HIERARCHY', 'ROOT Hips', '{', '\tOFFSET 0 0 0', '\tCHANNELS 3 Zrotation Xrotation Yrotation']
    for i in range(n):
        lines += ['\tJOINT J%d' % i, '\t{', '\t\tOFFSET 1 0 0', '\t\tCHANNELS 1 Zrotation', '\t}']
    lines += ['}', 'MOTION', 'Frames: 1', 'Frame Time: 0.01', ' '.join(['0'] * (3 + n))]
    return '\n'.join(lines) + '\n'


def binary_stl(facets, count=None):
    out = bytearray(b'seed'.ljust(80, b' '))
    out += struct.pack('<I', len(facets) if count is None else count)
    for corners in facets:
        out += struct.pack('<3f', 0.0, 0.0, 1.0) + struct.pack('<9f', *corners) + b'\x00\x00'
    return bytes(out)


def fan(n, copies=1):
    facets = []
    for _ in range(copies):
        for i in range(n):
            a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
            facets.append((0.0, 0.0, 0.0, math.cos(a), math.sin(a), 0.0, math.cos(b), math.sin(b), 0.0))
    return facets


def ascii_stl(vertex):
    return ('solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n%s\nvertex 0 1 0\nendloop\nendfacet\n'
            'endsolid s\n' % vertex)


def main(folder):
    os.makedirs(os.path.join(folder, 'c3d'), exist_ok=True)
    os.makedirs(os.path.join(folder, 'trc'), exist_ok=True)
    for proc in (84, 85, 86):
        for real in (False, True):
            with open(os.path.join(folder, 'c3d', 'seed_%d_%d.c3d' % (proc, real)), 'wb') as f:
                f.write(c3d(proc, real))
    os.makedirs(os.path.join(folder, 'bvh'), exist_ok=True)
    with open(os.path.join(folder, 'bvh', 'seed.bvh'), 'w') as f:
        f.write(BVH)
    with open(os.path.join(folder, 'trc', 'seed.trc'), 'w') as f:
        f.write(TRC)
    with open(os.path.join(folder, 'trc', 'seed_v3.trc'), 'w') as f:
        f.write(TRC.replace('\t4\t', '\t3\t', 1))
    with open(os.path.join(folder, 'bvh', 'many_siblings.bvh'), 'w') as f:
        f.write(many_siblings_bvh(2000))
    nan_scale = bytearray(c3d(84, False))
    nan_scale[12:16] = struct.pack('<f', float('nan'))
    with open(os.path.join(folder, 'c3d', 'nan_scale.c3d'), 'wb') as f:
        f.write(bytes(nan_scale))
    os.makedirs(os.path.join(folder, 'stl'), exist_ok=True)
    one = (0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0)
    bad = (0.0, 0.0, 0.0, float('nan'), 0.0, 0.0, 0.0, float('inf'), 0.0)
    stl = {'fan.stl': binary_stl(fan(3000)), 'duplicated.stl': binary_stl([one] * 2000),
           'doubled_fan.stl': binary_stl(fan(500, 2)), 'count_below.stl': binary_stl([one] * 4, 1),
           'count_above.stl': binary_stl([one] * 2, 5), 'nonfinite.stl': binary_stl([one, bad, one])}
    for vertex in ('vertex a b c', 'vertex 0 0', 'vertex 1e999 0 0'):
        stl['ascii_%s.stl' % vertex.split()[1].replace('.', '_')] = ascii_stl(vertex).encode()
    for name, data in stl.items():
        with open(os.path.join(folder, 'stl', name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
