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
Drives the shared serial_bench.py (as compare_cutecom.py does) to start
and open each program. Needs: Xvfb, xdotool; cutecom for the peer's column.
"""
import argparse
import collections
import importlib.util
import os
import shlex
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared tools sit beside the checkout, or beside the folder of work
# trees that holds it (as for compare_cutecom.py).
DEFAULT_BENCH = os.environ.get("SERIAL_BENCH") or next(
    (p for p in (os.path.normpath(os.path.join(HERE, up, "shared/tools/serial_bench.py"))
                 for up in ("../../..", "../../../.."))
     if os.path.exists(p)), os.path.join(HERE, "../../../shared/tools/serial_bench.py"))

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


def load_bench(path):
    if not os.path.exists(path):
        sys.exit(f"serial_bench.py not found at {path} (set SERIAL_BENCH or --bench)")
    spec = importlib.util.spec_from_file_location("serial_bench", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def measure(sb, target, cmd, pty, xvfb, rest_s):
    # The shared tool's receiver: its clean environment (no D-Bus, no
    # accessibility bridge, no caller's Qt settings), its way of opening
    # the port, and its check that the port is open.
    args = argparse.Namespace(target=target, cmd=cmd, headless=False, win_size=None, startup_settle=2.0,
                              open_keys="click:35,131", hex_keys=None)
    receiver = sb.Target(args, pty, xvfb, None, target)
    try:
        receiver.start()
        time.sleep(rest_s)
        return smaps(receiver.pid)
    finally:
        receiver.stop()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--bench", default=DEFAULT_BENCH, help="path of serial_bench.py")
    ap.add_argument("--rest-s", type=float, default=15)
    ap.add_argument("--top", type=int, default=15)
    ap.add_argument("--display", type=int, default=94)
    args = ap.parse_args()
    quillet = os.path.abspath(os.path.join(args.build, "src/quillet"))
    if not os.path.exists(quillet):
        sys.exit(f"no {quillet}")
    sb = load_bench(args.bench)
    xvfb = sb.Xvfb(args.display)
    pty = sb.Pty()
    results = {}
    try:
        if shutil.which("cutecom"):
            results["cutecom"] = measure(sb, "cutecom", None, pty, xvfb, args.rest_s)
        results["quillet"] = measure(sb, "cmd", f"{shlex.quote(quillet)} {{tty}}", pty, xvfb, args.rest_s)
    finally:
        xvfb.stop()
        pty.close()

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
