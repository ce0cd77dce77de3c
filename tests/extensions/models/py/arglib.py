# Functions that do with their argument arrays what a caller's copy allows:
# keep them, change their elements, shape or flags.
_kept = []


def Keep(a, reset):
    if reset:
        _kept.clear()
    _kept.append(a)
    return " | ".join(str(k.tolist()) for k in _kept)


def Twice(a):
    seen = "%s %g" % (a.shape, a.sum())
    a *= 2
    return seen


def Flatten(a):
    seen = str(a.shape)
    a.shape = (a.size,)
    return seen


def Freeze(label, a):
    seen = str(a.flags.writeable)
    a.flags.writeable = False
    return seen


def Retype(a):
    seen = "%s %s" % (a.dtype, a.shape)
    # Same item size, other type: the data would be read as integers.
    a.dtype = "int64"
    return seen


def Restride(a):
    seen = str(a.tolist())
    # Columns two elements apart: the same extents, no longer row-major.
    a.strides = (8, 16)
    return seen


def Same(v, after):
    return v
