# The script a fixture plug-in names; the stand-in never runs it.
