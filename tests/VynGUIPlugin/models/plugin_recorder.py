# Stands in for the Python interpreter that a GUI plug-in starts: appends how
# it was started (program, folder, arguments, the Python variables) to the
# file OSMIRA_PLUGIN_RECORD names, then ends as the test asks: after
# OSMIRA_PLUGIN_SLEEP seconds, by the signal OSMIRA_PLUGIN_SIGNAL, or with the
# exit code OSMIRA_PLUGIN_EXIT. The test puts an interpreter line in front of
# a copy of it.
import os
import resource
import signal
import sys
import time

record = os.environ.get("OSMIRA_PLUGIN_RECORD")
if record:
    with open(record, "a") as out:
        out.write("program=%s\n" % sys.argv[0])
        out.write("cwd=%s\n" % os.getcwd())
        for argument in sys.argv[1:]:
            out.write("arg=%s\n" % argument)
        for name in ("PYTHONHOME", "PYTHONPATH", "PATH"):
            out.write("env %s=%s\n" % (name, os.environ.get(name, "<unset>")))
        out.write("end\n")
if os.environ.get("OSMIRA_PLUGIN_SLEEP"):
    time.sleep(float(os.environ["OSMIRA_PLUGIN_SLEEP"]))
if os.environ.get("OSMIRA_PLUGIN_SIGNAL"):
    # A crash must leave no core file behind.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    number = int(os.environ["OSMIRA_PLUGIN_SIGNAL"])
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)
    time.sleep(5)
sys.exit(int(os.environ.get("OSMIRA_PLUGIN_EXIT", "0")))
