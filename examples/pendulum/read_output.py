# The muscle force of every step, read from the file pendulum.vynmcr saved.
# Run with the Debian interpreter: python3 read_output.py (needs python3-h5py).
import h5py

with h5py.File("pendulum.vyndata.h5", "r") as data:
    t = data["Output/Abscissa/t"][()]
    force = data["Output/Model/Flexor/Fm"][()]
    print("Saved by", data["Output"].attrs["CompleteName"].decode())
for time, f in zip(t, force):
    print(f"t = {time:.1f} s   Fm = {f:.3f} N")
