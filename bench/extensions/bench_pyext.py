# The function the Python call benchmark calls, both through the program and
# directly on a prepared ndarray.
def Scale(a, s):
    return a * s
