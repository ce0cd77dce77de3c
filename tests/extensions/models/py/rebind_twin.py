# A namesake of rebind.py's function in a module of its own.


def Flip():
    return 3.0
