#!/usr/bin/env python3
"""Writes the expected "Save as VynScript" Header and Groups texts of the
real file example.bvh from the independent BVH parser of the reader tests,
formatting every number with Python's own '%.10f'.

    python3 tests/VynModelLib/bvh_export_reference.py ../shared/realdata tests/VynModelLib/golden
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'math'))
import bvh_reference  # noqa: E402


def texts(path):
    joints, frames, frame_time, rows = bvh_reference.parse(path)
    header = 'VynFolder Header = {\nVynInt BVHJointsNo = %d;\nVynInt FramesNo = %d;\nVynFloat FrameTime = %.10f;\n};' % (
        len([j for j in joints if j['index'] >= 0]), min(frames, len(rows)), frame_time)
    out = ['VynFolder Groups = {\n']
    col = 0
    open_depths = []
    for j in joints:
        while open_depths and open_depths[-1] >= j['depth']:
            out.append('};\n')
            open_depths.pop()
        out.append('VynFolder %s = {\n' % j['name'])
        out.append('VynFloat OFFSET = {%s};\n' % ','.join('%.10f' % v for v in j['offset']))
        if j['index'] >= 0:
            n = len(j['channels'])
            out.append('VynString CHANNELS = {%s};\n' % ','.join('"%s"' % c for c in j['channels']))
            frames_text = ','.join('{%s}' % ','.join('%.10f' % v for v in r[col:col + n]) for r in rows)
            out.append('VynFloat Motion = {%s};\n' % frames_text)
            col += n
        open_depths.append(j['depth'])
    out.extend('};\n' for _ in open_depths)
    out.append('};')
    return header, ''.join(out)


def main():
    header, groups = texts(os.path.join(sys.argv[1], 'bvh', 'example.bvh'))
    with open(os.path.join(sys.argv[2], 'bvh_example.Header.vyn'), 'w') as f:
        f.write(header)
    with open(os.path.join(sys.argv[2], 'bvh_example.Groups.vyn'), 'w') as f:
        f.write(groups)


if __name__ == '__main__':
    main()
