# Reads the process environment as it is during the call (os.environ is
# only the copy the interpreter took at its start).
import ctypes

_getenv = ctypes.CDLL(None).getenv
_getenv.restype = ctypes.c_char_p
_getenv.argtypes = [ctypes.c_char_p]


def Env():
    values = [_getenv(name) for name in (b"PYTHONHOME", b"PYTHONPATH", b"PATH")]
    return ["<unset>" if v is None else v.decode() for v in values]
