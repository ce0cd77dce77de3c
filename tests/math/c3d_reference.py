#!/usr/bin/env python3
"""An independent C3D reader (standard library only), written from the public
description of the format, that summarises every C3D file of the real data
folder: header, groups, parameters, labels, per-track sums and spot samples.
The summary is committed beside the tests (dataio/c3d_summary.txt); the C++
reader must reproduce it, integers exactly.

    python3 tests/math/c3d_reference.py ../shared/realdata > tests/math/dataio/c3d_summary.txt

Sample arithmetic is rounded to single precision step by step, as the file's
numbers are singles."""
import os
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


class Reader:
    def __init__(self, data):
        self.d = data

    def fail(self, text):
        raise ValueError(text)

    def i16(self, pos):
        if pos + 2 > len(self.d):
            self.fail('Failed to read the c3d file since fread failed')
        return struct.unpack(self.end + 'h', self.d[pos:pos + 2])[0]

    def real(self, b):
        if self.proc == 85:
            if b == b'\0\0\0\0':
                return 0.0
            b = bytes([b[2], b[3], b[0], (b[1] - 1) & 0xFF])
            return struct.unpack('<f', b)[0]
        return struct.unpack(self.end + 'f', b)[0]

    def parameters(self):
        d = self.d
        if len(d) < 2:
            self.fail('Failed to read the c3d file since fread failed')
        if d[1] != 0x50:
            self.fail('The specified file is not a c3d file')
        start = (d[0] - 1) * 512
        self.proc = d[start + 3]
        if self.proc not in (84, 85, 86):
            self.fail('The specified element type is undefined')
        self.end = '>' if self.proc == 86 else '<'
        data_start = (struct.unpack(self.end + 'H', d[16:18])[0] - 1) * 512
        self.groups, self.params = [], []
        pos = start + 4
        while True:
            n, gid = struct.unpack('bb', d[pos:pos + 2])
            if n == 0 or gid == 0:
                return
            name = d[pos + 2:pos + 2 + abs(n)].decode('latin-1')
            q = pos + 2 + abs(n)
            off = self.i16(q)
            nxt = q + off if off != 0 else len(d)
            p = q + 2
            if gid < 0:
                desc, p = self.description(p, nxt)
                self.groups.append(dict(name=name, id=gid, locked=int(n < 0), desc=desc))
            else:
                typ, nd = struct.unpack('bb', d[p:p + 2])
                p += 2
                if typ not in (-1, 0, 1, 2, 4):
                    self.fail('The specified element type is undefined')
                dims = list(d[p:p + max(nd, 0)])
                p += max(nd, 0)
                count = 1
                for x in dims:
                    count *= x
                size = {-1: 1, 1: 1, 2: 2, 4: 4, 0: 0}[typ] * count
                if p + size > len(d):
                    self.fail('Failed to read the c3d file since fread failed')
                raw = d[p:p + size]
                p += size
                if typ == 2:
                    values = [struct.unpack(self.end + 'h', raw[2 * i:2 * i + 2])[0] for i in range(count)]
                elif typ == 4:
                    values = [self.real(raw[4 * i:4 * i + 4]) for i in range(count)]
                else:
                    values = raw
                desc, p = self.description(p, nxt)
                self.params.append(dict(name=name, group=gid, type=typ, dims=dims, values=values, locked=int(n < 0)))
            if pos < data_start < p:
                self.fail('The parameter section overlaps the data section')
            if off == 0 or off < 0 or nxt >= len(d):
                return
            pos = nxt

    def description(self, p, nxt):
        if p >= nxt:
            return None, p
        m = struct.unpack('b', self.d[p:p + 1])[0]
        p += 1
        if m < 1:
            return None, p
        m = min(m, nxt - p)
        return self.d[p:p + m], p + m

    def find(self, group, name):
        g = next((g for g in self.groups if g['name'] == group), None)
        if g is None:
            return None
        return next((p for p in self.params if p['group'] == -g['id'] and p['name'] == name), None)

    def header(self):
        d = self.d
        w = lambda n: struct.unpack(self.end + 'H', d[2 * (n - 1):2 * n])[0]
        self.points, self.avpf, self.first, self.last = w(2), w(3), w(4), w(5)
        self.scale, self.start, self.aspf = self.real(d[12:16]), w(9), w(10)
        self.rate = self.real(d[20:24])
        self.events = w(151)
        self.channels = self.avpf // self.aspf if self.aspf else 0


def entries(p):
    if p is None or p['type'] not in (-1, 1):
        return []
    n = p['dims'][0] if p['dims'] else 1
    raw = p['values']
    return [bytes(raw[j * n:(j + 1) * n]).replace(b'\0', b'').decode('latin-1') for j in range(len(raw) // n if n else 0)]


def label_blocks(r, group):
    blocks, n = [], 1
    while True:
        p = r.find(group, 'LABELS' if n == 1 else 'LABELS%d' % n)
        if p is None:
            return blocks
        blocks.append(p)
        n += 1


def calibration(r):
    chans = r.channels
    offset, scale, labels = [0.0] * chans, [1.0] * chans, [''] * chans
    gen = r.find('ANALOG', 'GEN_SCALE')
    gen = f32(gen['values'][0]) if gen and gen['type'] in (2, 4) and gen['values'] else 1.0
    fmt = r.find('ANALOG', 'FORMAT')
    unsigned = (entries(fmt)[:1] == ['UNSIGNED']) if fmt else r.scale < 0
    first = 0
    for b, lab in enumerate(label_blocks(r, 'ANALOG'), 1):
        names = entries(lab)
        count = min(chans - first, lab['dims'][1] if len(lab['dims']) >= 2 else len(names))
        o = r.find('ANALOG', 'OFFSET' if b == 1 else 'OFFSET%d' % b)
        s = r.find('ANALOG', 'SCALE' if b == 1 else 'SCALE%d' % b)
        for i in range(count):
            c = first + i
            labels[c] = names[i] if i < len(names) else ''
            if o and o['type'] in (2, 4) and len(o['values']) >= count:
                v = o['values'][i]
                offset[c] = float(v & 0xFFFF if (o['type'] == 2 and unsigned) else v)
            if s and s['type'] in (2, 4) and len(s['values']) >= count:
                scale[c] = f32(s['values'][i])
        first += count
    return offset, scale, gen, unsigned, labels


def samples(r):
    frames = max(r.last - r.first + 1, 0)
    real = r.scale < 0
    spf = r.avpf // r.channels if r.channels else 0
    per = r.points * 4 + spf * r.channels
    size = 4 if real else 2
    pos = (r.start - 1) * 512
    if r.start < 1 or pos + frames * per * size > len(r.d):
        raise ValueError('Failed to read the data')
    offset, scale, gen, unsigned, _ = calibration(r)
    pts = [[] for _ in range(r.points)]
    ana = [[] for _ in range(r.channels)]
    fmt = r.end + ('f' if real else 'h') * per
    for f in range(frames):
        raw = r.d[pos:pos + per * size]
        pos += per * size
        if real and r.proc == 85:
            vals = [r.real(raw[4 * i:4 * i + 4]) for i in range(per)]
        else:
            vals = struct.unpack(fmt, raw)
        for p in range(r.points):
            x, y, z, w = vals[4 * p:4 * p + 4]
            if real:
                wi = int(w) if abs(w) < 2147483648.0 else -2147483648
                mask, res = (wi >> 8) & 0xFF, f32((wi & 0xFF) * f32(-r.scale))
            else:
                x, y, z = f32(x * r.scale), f32(y * r.scale), f32(z * r.scale)
                mask, res = (w & 0xFFFF) >> 8, f32((w & 0xFF) * abs(r.scale))
            if mask & 0x80:
                mask, res = 0, -1.0
            pts[p].append((x, y, z, res, mask))
        k = 4 * r.points
        for s in range(spf):
            for c in range(r.channels):
                v = vals[k]
                k += 1
                v = float(v & 0xFFFF) if (unsigned and not real) else float(v)
                ana[c].append(f32(f32(f32(v - offset[c]) * scale[c]) * gen))
    return pts, ana


def g(x):
    return repr(float(x))


def summarise(path, out):
    name = os.path.basename(path)
    r = Reader(open(path, 'rb').read())
    out.append('file %s' % name)
    try:
        r.parameters()
        r.header()
        if r.events > 18:
            raise ValueError('The number events in the header has an invalid number of values')
    except ValueError as e:
        out.append('error open %s' % e)
        return
    out.append('header %d %d %d %d %s %d %d %s %d %d' % (r.points, r.avpf, r.first, r.last, g(r.scale), r.start,
                                                       r.aspf, g(r.rate), r.events, r.proc))
    for grp in r.groups:
        out.append('group %d %s' % (grp['id'], grp['name']))
    for p in r.params:
        vals = p['values']
        total = sum(vals) if p['type'] in (-1, 1) else sum(float(v) for v in vals)
        out.append('param %d %d %s %s %s' % (p['group'], p['type'], 'x'.join(map(str, p['dims'])) or '-',
                                             g(total), p['name']))
    try:
        pts, ana = samples(r)
    except ValueError as e:
        out.append('error data %s' % e)
        return
    blocks = [entries(b) for b in label_blocks(r, 'POINT')]
    _, _, _, unsigned, alabels = calibration(r)
    # The sign of the analog samples is only worked out for files that have some.
    out.append('unsigned %d' % int(unsigned and r.channels > 0))
    for i, t in enumerate(pts):
        b, e = divmod(i, 255)
        label = blocks[b][e] if b < len(blocks) and e < len(blocks[b]) else ''
        sums = [sum(s[k] for s in t) for k in range(4)]
        invalid = sum(1 for s in t if s[3] == -1.0)
        out.append('point %d %d %s %s %s %s %d|%s' % (i, len(t), g(sums[0]), g(sums[1]), g(sums[2]), g(sums[3]),
                                                      invalid, label))
        for f in sorted({0, len(t) // 2, len(t) - 1}):
            if 0 <= f < len(t):
                x, y, z, res, mask = t[f]
                out.append('spot %d %d %s %s %s %s %d' % (i, f, g(x), g(y), g(z), g(res), mask))
    for c, a in enumerate(ana):
        out.append('analog %d %d %s|%s' % (c, len(a), g(sum(a)), alabels[c]))
        for s in sorted({0, len(a) // 2, len(a) - 1}):
            if 0 <= s < len(a):
                out.append('aspot %d %d %s' % (c, s, g(a[s])))


def main(root):
    folder = os.path.join(root, 'c3d')
    out = []
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith('.c3d'):
            summarise(os.path.join(folder, name), out)
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
