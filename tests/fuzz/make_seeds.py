#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz harnesses into a folder: C3D
files of each processor type and storage, with analog channels and events,
and TRC files with names, gaps and NaN samples."""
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


if __name__ == '__main__':
    main(sys.argv[1])
