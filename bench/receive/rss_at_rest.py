#!/usr/bin/python3
"""Where the memory of the window at rest goes, beside CuteCom, in one run.

Starts quillet (and Debian's cutecom when installed) on a pseudo-terminal in
a private Xvfb, opens the port (a click on "打开串口"; Alt+O in cutecom),
lets it rest, then sums /proc/PID/smaps by kind of mapping: the heap and
other anonymous memory, the Qt libraries, the other libraries, font files,
the X server's shared image and the rest; then the largest mappings.

  bench/receive/rss_at_rest.py --build build/release [--rest-s 15] [--top 15]

Resident pages of a mapped file count although the file is shared: a page
touched in a mapped font file brings its neighbours (the kernel maps 64 KiB
around a fault), which is why the window reads its fonts instead.
Needs: Xvfb, xdotool; cutecom for the peer's column.
"""
import argparse
import collections
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import time
import tty

KINDS = ("anonymous (heap, stacks)", "Qt libraries", "other libraries", "font files",
         "X shared image", "other files")


def kind(name):
    if name in ("[heap]", "[anon]", "[stack]") or name.startswith("[anon:") or name.startswith("[stack"):
        return KINDS[0]
    if "/libQt6" in name or "/libQt5" in name or "/qt6/plugins/" in name or "/qt5/plugins/" in name:
        return KINDS[1]
    if ".so" in name:
        return KINDS[2]
    if name.endswith((".ttc", ".ttf", ".otf", ".pfb")):
        return KINDS[3]
    if name.startswith("/memfd:") or name.startswith("/SYSV"):
        return KINDS[4]
    return KINDS[5]


def smaps(pid):
    per, cur = collections.Counter(), "[anon]"
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if not parts[0].endswith(":"):
                cur = parts[5] if len(parts) > 5 else "[anon]"
            elif parts[0] == "Rss:":
                per[cur] += int(parts[1])
    return per


def holds(pid, path):
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}") == path for fd in os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return False


def measure(cmd, env, open_keys, path, rest_s):
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
                               env=env, capture_output=True, text=True, timeout=30).stdout.split()
        time.sleep(2)
        if found and not holds(proc.pid, path):
            subprocess.run(["xdotool", "windowfocus", "--sync", found[-1]], env=env, check=False,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", *open_keys(found[-1])], env=env, check=False)
        end = time.monotonic() + 15
        while not holds(proc.pid, path) and time.monotonic() < end:
            time.sleep(0.2)
        if not holds(proc.pid, path):
            raise RuntimeError(f"{cmd[0]} did not open {path}")
        time.sleep(rest_s)
        return smaps(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--rest-s", type=float, default=15)
    ap.add_argument("--top", type=int, default=15)
    ap.add_argument("--display", type=int, default=94)
    args = ap.parse_args()
    quillet = os.path.abspath(os.path.join(args.build, "src/quillet"))
    if not os.path.exists(quillet):
        sys.exit(f"no {quillet}")
    home = tempfile.mkdtemp(prefix="quillet-rss-")
    display = f":{args.display}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    master, slave = pty.openpty()
    tty.setraw(master)
    path = os.ttyname(slave)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    env.pop("WAYLAND_DISPLAY", None)
    results = {}
    try:
        time.sleep(1)
        if shutil.which("cutecom"):
            conf = os.path.join(env["XDG_CONFIG_HOME"], "CuteCom")
            os.makedirs(conf)
            with open(os.path.join(conf, "CuteCom5.conf"), "w") as f:
                f.write("[CuteCom]\nsession=bench\n\n[sessions]\n"
                        "1\\name=bench\n1\\BaudRate=115200\n1\\DataBits=8\n1\\Parity=0\n"
                        "1\\StopBits=1\n1\\FlowControl=1\n1\\OpenMode=3\n"
                        f"1\\Device={path}\nsize=1\n")
            results["cutecom"] = measure(["cutecom"], env, lambda w: ["key", "--clearmodifiers", "alt+o"],
                                         path, args.rest_s)
        results["quillet"] = measure([quillet, path], env,
                                     lambda w: ["mousemove", "--window", w, "--sync", "35", "131", "click", "1"],
                                     path, args.rest_s)
    finally:
        xvfb.terminate()
        xvfb.wait()
        os.close(master)
        os.close(slave)
        shutil.rmtree(home, ignore_errors=True)

    names = list(results)
    print(f"at rest with the port open for {args.rest_s:g} s, resident MB")
    print(f"{'':28}" + "".join(f"{n:>10}" for n in names))
    for k in KINDS:
        print(f"{k:28}" + "".join(f"{sum(v for m, v in results[n].items() if kind(m) == k) / 1024:10.1f}"
                                  for n in names))
    print(f"{'total':28}" + "".join(f"{sum(results[n].values()) / 1024:10.1f}" for n in names))
    if "cutecom" in results:
        print(f"{'ratio':28}{sum(results['quillet'].values()) / sum(results['cutecom'].values()):10.3f}")
    print(f"\nquillet's largest mappings, MB")
    for m, v in results["quillet"].most_common(args.top):
        print(f"{v / 1024:8.2f}  {m}")


if __name__ == "__main__":
    main()
