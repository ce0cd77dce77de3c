# A function that rebinds its own name at its first call.


def Flip():
    global Flip
    Flip = _Flopped
    return 1.0


def _Flopped():
    return 2.0
