#!/usr/bin/env python3
"""Time from starting tavrin to its main window being mapped on an X server, over
several consecutive starts with the kept Fourier plans (one start before them keeps the
plans), and the program's CPU time (user + system) at that moment.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/startup/first_window_xvfb.py TAVRIN PROJECT_DB [STARTS]

The map is seen as it happens: xev, started before the program, reports the
top-level windows created and mapped on the server, and the first mapping of a window
larger than 1 by 1 pixel (the main window; Qt's small helper windows stay unmapped)
whose _NET_WM_PID names the program just started ends the wait. PROJECT_DB is a
project database (tavrin-sample makes one); its folder is the data folder.

The program reads the folders file beside its executable before the one in its
configuration folder, so a DataFolder.txt left beside TAVRIN (scripts/run-sample leaves
one) would name another project. The program therefore runs from a temporary folder of
its own: the executable linked there (copied where a link cannot be made, since the
program finds its folder through the executable's real path), the outside programs it
starts beside it, and a DataFolder.txt naming PROJECT_DB. The kept plans go to a fresh
configuration folder. Nothing of the user's own is read or changed.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# xev prints each event as a header line and its details on the next lines.
CREATED = re.compile(r"parent 0x[0-9a-f]+, window (0x[0-9a-f]+), \(-?\d+,-?\d+\), width (\d+), height (\d+)")
MAPPED = re.compile(r"event 0x[0-9a-f]+, window (0x[0-9a-f]+), override")

# The programs tavrin starts from its own folder.
OUTSIDE_PROGRAMS = ("MakeKeys", "pairscanx")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def window_pid(window):
    """The process that made the window, as Qt records it (_NET_WM_PID)."""
    out = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, text=True).stdout
    m = re.search(r"= (\d+)", out)
    return int(m[1]) if m else None


def one_start(tavrin, env):
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                           stdout=subprocess.PIPE, text=True, bufsize=1)
    time.sleep(0.3)  # xev selects its events before the program starts
    t0 = time.monotonic()
    program = subprocess.Popen([tavrin], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    large = set()
    event = ""
    for line in xev.stdout:
        if " event, serial " in line:
            event = line.split()[0]
        elif event == "CreateNotify" and (m := CREATED.search(line)):
            if int(m[2]) > 1 and int(m[3]) > 1:
                large.add(m[1])
        elif event == "MapNotify" and (m := MAPPED.search(line)) and m[1] in large:
            wall = time.monotonic() - t0
            cpu = cpu_seconds(program.pid)
            if window_pid(m[1]) == program.pid:
                break
    program.send_signal(signal.SIGTERM)
    program.wait()
    xev.kill()
    xev.wait()
    print(f"first window after {wall:.3f} s wall ({cpu:.2f} s CPU)", flush=True)


def program_folder(tavrin, database, folder):
    """The program in `folder` with a folders file naming `database`; its path."""
    program = os.path.join(folder, os.path.basename(tavrin))
    try:
        os.link(tavrin, program)
    except OSError:  # another file system, or no hard links there
        shutil.copy2(tavrin, program)
    for name in OUTSIDE_PROGRAMS:
        outside = os.path.join(os.path.dirname(tavrin), name)
        if os.path.exists(outside):
            os.symlink(outside, os.path.join(folder, name))
    data_folder = os.path.dirname(database) + "/"
    with open(os.path.join(folder, "DataFolder.txt"), "w", newline="") as f:
        f.write(f"{data_folder}\r\n{database}\r\n{data_folder}newpic/\r\n")
    return program


def main():
    tavrin = os.path.realpath(sys.argv[1])
    database = os.path.realpath(sys.argv[2])
    starts = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    if not os.path.isfile(database):
        sys.exit(f"{database}: no such project database")
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        tavrin = program_folder(tavrin, database, folder)
        print(f"project: {database}")
        print("first start (the plans measured and kept):")
        one_start(tavrin, env)
        print(f"{starts} starts with the kept plans:")
        for _ in range(starts):
            one_start(tavrin, env)


if __name__ == "__main__":
    main()
