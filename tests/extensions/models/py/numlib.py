# Functions the Python extension tests call: numpy on the data the model
# passes, and a description of what each argument arrived as.
import numpy as np


def Scale(v, s):
    return v * s


def Weigh(a):
    # Weighted by position: a lost, repeated or moved element changes the sum.
    return float(np.dot(np.arange(a.size), np.sin(a)))


def Grid(k):
    return np.arange(6, dtype=np.int64).reshape(2, 3) * k


def Join(parts, sep):
    return sep.join(parts)


def Same(x):
    # numpy's own copy: the Return is filled from an array the call made.
    return x.copy()


def Describe(x):
    if isinstance(x, np.ndarray):
        return "ndarray %s %s" % (x.dtype, x.shape)
    if isinstance(x, list):
        return "list %d %s" % (len(x), type(x[0]).__name__)
    return "%s %r" % (type(x).__name__, x)


def Value(code):
    # The result the test names, as Python text.
    return eval(code, {"np": np})


calls = 0


def Count():
    global calls
    calls += 1
    return calls
