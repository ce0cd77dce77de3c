# Functions that fail in the ways the Python extension tests expect.
import sys


def Fail(x):
    raise ValueError("bad input 42")


def Exit(x):
    sys.exit(3)


def Text(x):
    return "1.5"


def Echo(x):
    return x


def Forever(x):
    # Runs until it is interrupted, or gives up after 20 s and answers 0.
    import time
    start = time.monotonic()
    while time.monotonic() - start < 20:
        pass
    return 0.0
