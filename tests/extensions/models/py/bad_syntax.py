import os

def Broken(x:
    return x
