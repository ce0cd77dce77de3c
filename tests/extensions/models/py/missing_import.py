# Imports a module that no folder holds.
import osmira_no_such_module


def Echo(x):
    return x
