#!/usr/bin/env python3
"""Writes the expected model text of "Save as VynScript" for the small C3D
file that InputC3DExportTest.cpp builds (SmallFile there): three points
(RASI, L.SI, RASI) over frames 1 and 2, one analog channel at two samples
per frame, two events and a handful of parameters of every type.

The texts are put together here from the file's values alone, by the
layouts of the export, and not by the program; run once, from this folder:
    python3 make_c3d_export_golden.py
"""
import struct

BASE = "c3d_small"


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def real(x):
    return "%.10f" % x


# Point samples per frame: x, y, z, residual word (real file, scale -0.1).
SCALE = f32(-0.1)
POINTS = [
    [(1.5, -2.25, 3.0, 773), (1.75, -2.5, 3.25, 4097)],
    [(10.0, 20.0, 30.0, -1), (11.0, 21.0, 31.0, 3)],
    [(0.125, 0.0, -7.0, 2), (0.25, 1.0, -8.0, 0)],
]
NAMES = ["RASI", "L_46_SI", "RASI"]  # converted, without the import's suffixes
MARKER = [True, False, False]  # camera mask set only on the first point
ANALOG = [0.5, -1.25, 2.0, 4.0]  # channel F1, two samples per frame


def decode(word):
    w = word & 0xFFFFFFFF
    mask = (w >> 8) & 0xFF
    residual = f32((w & 0xFF) * f32(abs(SCALE)))
    if mask & 0x80:
        mask, residual = 0, -1.0
    return mask, residual


def header():
    out = "VynFolder Header = {\n"
    out += 'VynString FileType = "PC";\n'
    out += 'VynString DataType = "REAL";\n'
    out += 'VynString DataSign = "UNSIGNED";\n'  # a real file without ANALOG:FORMAT
    out += "VynInt No3DPoints = 3;\n"
    out += "VynInt TotalNoAnalogPer3DFrame = 2;\n"
    out += "VynInt FirstFrameNo = 1;\n"
    out += "VynInt LastFrameNo = 2;\n"
    out += "VynInt NoAnalogSamplesPer3DFrame = 2;\n"
    out += "VynFloat VideoFrameRate = %s;\n" % real(100.0)
    out += "VynInt Frames = {1,2};\n"
    out += "VynFolder Events = {\n"
    for name, on, time in (("R_46_HS", True, 0.25), ("TOE", False, 1.5)):
        out += "VynFolder %s = {\n" % name
        out += 'VynString DisplayFlag = "%s";\n' % ("ON" if on else "OFF")
        out += "VynFloat EventTime = %s;\n" % real(time)
        out += "};"
    return out + "};};"


def folder(name, ident, description, data=None):
    out = "VynFolder %s = {\nVynInt ID = %d;\n" % (name, ident)
    out += 'VynString locked = "UNLOCKED";\n'
    out += 'VynString Description = "%s";\n' % description
    if data is not None:
        out += data
    return out


def groups():
    out = "VynFolder Groups = {\n"
    out += folder("POINT", -1, "3-D &#34;points&#34; \\\\ here")
    out += folder("LABELS", 1, "", 'VynString Data = {{"R", "A", "S", "I"}, {"L", ".", "S", "I"}, '
                  '{"R", "A", "S", "I"}};\n') + "};\n"
    out += folder("RATE", 1, "", "VynFloat Data = {%s};\n" % real(100.0)) + "};\n"
    out += folder("GRID", 1, "", "VynInt Data = {{1, 2}, {3, 4}, {5, -6}};\n") + "};\n"
    out += folder("BYTE", 1, "", "VynInt Data = -3;\n") + "};\n"
    out += folder("CHAR", 1, "", 'VynString Data = "&#34;";\n') + "};\n"
    out += folder("EMPTY", 1, "") + "};\n"
    out += "};\n"
    out += folder("ANALOG", -2, "tab&#9;here")
    out += folder("LABELS", 2, "", 'VynString Data = {{"F", "1"}};\n') + "};\n"
    out += folder("UNITS", 2, "", 'VynString Data = {{"N", ""}, {"q", "&#34;"}};\n') + "};\n"
    out += folder("GEN_SCALE", 2, "", "VynFloat Data = {%s};\n" % real(1.0)) + "};\n"
    out += folder("SCALE", 2, "", "VynFloat Data = {%s};\n" % real(1.0)) + "};\n"
    out += folder("OFFSET", 2, "", "VynInt Data = {0};\n") + "};\n"
    out += "};\n"
    return out + "};\n"


def main():
    inc = lambda suffix: '#include "%s.%s" \n' % (BASE, suffix)
    out = " VynFolder C3D ={ \n" + inc("Header.vyn") + inc("Groups.vyn") + inc("Analog.vyn")
    out += "VynFolder Points = {\n" + inc("Points.Markers.vyn") + inc("Points.Processed.vyn") + "};\n"
    out += " VynFolder Model ={ \n" + inc("MarkerListMover.vyn") + "//" + inc("ProcessedListMover.vyn") + " }; \n"
    return out + " }; \n"


def point(i):
    samples = POINTS[i]
    n = len(samples)
    out = "VynFolder %s = {\n" % NAMES[i]
    out += "VynFloat Pos = {"
    for k, (x, y, z, _) in enumerate(samples):
        out += "{%s,%s,%s}" % (real(x), real(y), real(z))
        out += "," if k + 1 < n else "};\n"
    out += "VynFloat Residual = {"
    out += ",".join(real(decode(s[3])[1]) for s in samples) + "};\n"
    out += "VynFloat CamMask = {"
    rows = []
    for s in samples:
        mask = decode(s[3])[0]
        rows.append("{" + ",".join(str((mask >> b) & 1) for b in range(7)) + "}")
    out += ",".join(rows) + "};\n"
    out += "VynFloat Sign = {"
    signs = []
    for s in samples:
        m = decode(s[3])[0]
        m = m - 256 if m > 127 else m
        signs.append("1" if m > 0 else "-1" if m < 0 else "0")
    out += ",".join(signs) + "};\n"
    return out + "};\n"


def point_files():
    markers = "VynFolder Markers = {\n" + "".join(point(i) for i in range(3) if MARKER[i]) + "};\n"
    processed = "VynFolder ProcessedData = {\n" + "".join(point(i) for i in range(3) if not MARKER[i]) + "};\n"
    return markers, processed


def analog():
    return ("VynFolder Analog = {\nVynFolder Data = {\nVynFloat F1 = {" + ",".join(real(v) for v in ANALOG) +
            "};\n};\n};")


def study():
    out = '  Main = { \n#include "%s.vyn"\n ' % BASE
    out += " OsmiraStudy Study = { \n  "
    out += "VynFolder &Model = .C3D.Model; \n "
    out += "nStep=1;\n  "
    out += "Gravity = {0.0000, 0.00000,-9.81};\n "
    out += "tStart=%.13f; \n " % f32(f32(1.0) / f32(100.0))
    out += "tEnd= %.13f;\n " % f32(f32(2.0) / f32(100.0))
    return out + "}; \n  }; \n"


def lists():
    ref = "VynFixedRefFrame GlobalRef= {VynDrawRefFrame drw={};};\n"
    texts = {True: "VynFolder Markers = {\n" + ref, False: "VynFolder ProcessedData = {\n" + ref}
    for i in range(3):
        m = MARKER[i]
        x, y, z, _ = POINTS[i][0]
        t = "VynFolder %s = {\n" % NAMES[i]
        t += 'VynString Label = "%s";\n' % NAMES[i]
        t += "VynFolder &HeaderFolder =...Header; \n"
        t += "VynFolder &DataFolder=...Points.%s.%s; \n" % ("Markers" if m else "ProcessedData", NAMES[i])
        t += "VynVec3 r0 = {%s,%s,%s};\n" % (real(x), real(y), real(z))
        # The name ends at its closing quote: a blank before it would be part
        # of the file name, and the mover would not be found.
        t += '#include "%s.MarkerMover.vyn" \n' % BASE
        texts[m] += t + "};\n"
    return texts[True] + "};\n", texts[False] + "};\n"


def mover():
    out = "VynSeg Seg={\nMass=0;\nJii={0.0,0.0,0.0};\nr0 = .r0;\nAxes0 = ..GlobalRef.Axes;\n"
    out += "VynRefNode node={\n  sRel={0,0,0};\n"
    out += "  VynDrawNode drw={ScaleXYZ={%f,%f,%f};\n RGB={%f,%f,%f};};\n" % (0.025, 0.025, 0.025, 0.65, 0.65, 0.65)
    out += "};\n};\n"
    out += "VynKinLinear Lin={\n  VynRefFrame &ref1=..GlobalRef;\n  VynRefFrame &ref2=.Seg;\n};\n"
    out += "VynKinRotational Rot={\n  VynRefFrame &ref1=..GlobalRef;\n  VynRefFrame &ref2=.Seg;\nType=RotVector;\n};\n"
    out += "VynKinEqInterPolDriver LinDrv={\nVynKinLinear &ref1= .Lin;\n"
    out += "T=iarr(.HeaderFolder.FirstFrameNo,.HeaderFolder.LastFrameNo)/.HeaderFolder.VideoFrameRate;\n"
    out += "Data=.DataFolder.Pos';\n"
    # The fixture's two frames would lower a B-spline's order to 2, which no
    # kinematic driver takes: the tests load it piecewise linear.
    out += "Type=PiecewiseLinear;\n};\n"
    out += "VynKinEqSimpleDriver RotDrv={\nVynKinRotational &ref1= .Rot;\nDriverPos={0,0,0};\nDriverVel={0,0,0};\n};\n"
    return out


def write(suffix, text):
    with open("%s.%s" % (BASE, suffix), "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    write("Header.vyn", header())
    write("Groups.vyn", groups())
    with open(BASE + ".vyn", "w", newline="\n") as f:
        f.write(main())
    markers, processed = point_files()
    write("Points.Markers.vyn", markers)
    write("Points.Processed.vyn", processed)
    write("Analog.vyn", analog())
    write("Main.vyn", study())
    marker_list, processed_list = lists()
    write("MarkerListMover.vyn", marker_list)
    write("ProcessedListMover.vyn", processed_list)
    write("MarkerMover.vyn", mover())
