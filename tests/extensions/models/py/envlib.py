# Reads the process environment as it is during the call (os.environ is
# only the copy the interpreter took at its start).
import ctypes

_getenv = ctypes.CDLL(None).getenv
_getenv.restype = ctypes.c_char_p
_getenv.argtypes = [ctypes.c_char_p]


def Env():
    values = [_getenv(name) for name in (b"PYTHONHOME", b"PYTHONPATH", b"PATH")]
    return ["<unset>" if v is None else v.decode() for v in values]


_setenv = ctypes.CDLL(None).setenv
_setenv.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]


def MarkNew():
    # A variable of the call's own, as a tool run from Python might leave.
    _setenv(b"OSMIRA_TEST_MARK", b"kept", 1)
    return Env()


def MarkPath():
    # One of the guarded variables, changed where it stands.
    _setenv(b"PATH", b"/nowhere", 1)
    return Env()
