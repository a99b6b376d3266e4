#!/usr/bin/python3
"""Receiving benchmark of Quillet against CuteCom, in one run on one machine.

Runs the shared serial-terminal benchmark (serial_bench.py: a pseudo-terminal,
a private Xvfb, the receiver's CPU and memory from /proc) for Debian's cutecom
when it is installed and for the built quillet, then prints the ratios of the
receiving goals; absolute figures only when cutecom is missing. Last, it runs
bench_receive (built beside quillet) for what only the window itself can
measure: the longest event-loop gap (stall of the UI thread) during floods of
8, 16 and 64 MiB, and how long after the last byte of a line-rate stream every
byte is in the table.

  bench/receive/compare_cutecom.py --build build/release [--reps 3] [--quick]

The two sides run one after the other in the same run, so that the load of
a shared machine weighs on both; the table says how much other load there
was. The rows: a flood of 8 MiB (time until shown, CPU and memory per MiB),
the port open at rest (CPU, RSS) and 0.5 MiB at the line rate of 115200 8N1
(CPU).

Needs: Xvfb, xdotool, imagemagick; cutecom for the ratios.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared tools sit beside the checkout, or beside the folder of work
# trees that holds it.
DEFAULT_BENCH = os.environ.get("SERIAL_BENCH") or next(
    (p for p in (os.path.normpath(os.path.join(HERE, up, "shared/tools/serial_bench.py"))
                 for up in ("../../..", "../../../.."))
     if os.path.exists(p)), os.path.join(HERE, "../../../shared/tools/serial_bench.py"))


def run_bench(bench, out, target_args, tests, args, display):
    cmd = ["/usr/bin/python3", bench, *target_args, "--tests", tests, "--reps", str(args.reps),
           "--flood-mib", str(args.flood_mib), "--paced-mib", str(args.paced_mib),
           "--idle-s", str(args.idle_s), "--out", out, "--display", str(display),
           "--no-screenshots", "--quiet-wait", str(args.quiet_wait), "--max-retries", str(args.max_retries)]
    subprocess.run(cmd, check=False, stdout=subprocess.DEVNULL)
    rows = []
    path = os.path.join(out, "results.jsonl")
    if os.path.exists(path):
        with open(path) as f:
            rows = [json.loads(l) for l in f if l.strip()]
    return [r for r in rows if r.get("test") != "meta" and "error" not in r and not r.get("contaminated")]


def med(rows, test, key):
    v = [r[key] for r in rows if r.get("test") == test and r.get(key) is not None]
    return statistics.median(v) if v else None


def figures(rows):
    mib = None
    fl = [r for r in rows if r.get("test") == "flood"]
    if fl:
        mib = fl[0]["bytes"] / (1 << 20)
    f = {}
    if mib:
        f["flood_s"] = med(rows, "flood", "t_idle_s")
        cpu = med(rows, "flood", "cpu_s")
        f["cpu_per_mib"] = cpu / mib if cpu is not None else None
        grow = [r["rss_end_mb"] - r["rss_before_mb"] for r in fl]
        f["mem_per_mib"] = statistics.median(grow) / mib if grow else None
        f["foreign_pct"] = med(rows, "flood", "other_cpu_pct")
    f["idle_cpu_pct"] = med(rows, "idle", "cpu_pct")
    f["idle_rss_mb"] = med(rows, "idle", "rss_mb")
    f["paced_cpu_pct"] = med(rows, "paced", "cpu_pct")
    return f


def fmt(v, unit=""):
    return "-" if v is None else f"{v:.3g}{unit}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release", help="build tree with src/quillet and bench/receive/bench_receive")
    ap.add_argument("--bench", default=DEFAULT_BENCH, help="path of serial_bench.py")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--flood-mib", type=float, default=8)
    ap.add_argument("--paced-mib", type=float, default=0.5)
    ap.add_argument("--idle-s", type=float, default=30)
    ap.add_argument("--quiet-wait", type=float, default=300)
    ap.add_argument("--max-retries", type=int, default=3, help="redo a run that other load disturbed")
    ap.add_argument("--stall-mib", type=float, nargs="+", default=[8, 16, 64],
                    help="flood sizes at which bench_receive measures the longest stall")
    ap.add_argument("--display", type=int, default=91,
                    help="first of the three X displays the run uses (this one and the next two)")
    ap.add_argument("--quick", action="store_true",
                    help="1 rep, 0.25 MiB paced, 10 s idle, no waiting for a quiet machine, no redoing")
    args = ap.parse_args()
    if args.quick:
        args.reps, args.paced_mib, args.idle_s, args.quiet_wait, args.max_retries = 1, 0.25, 10, 0, 0
    quillet = os.path.abspath(os.path.join(args.build, "src/quillet"))
    receive = os.path.abspath(os.path.join(args.build, "bench/receive/bench_receive"))
    if not os.path.exists(args.bench):
        sys.exit(f"serial_bench.py not found at {args.bench} (set SERIAL_BENCH)")
    out = tempfile.mkdtemp(prefix="quillet-receive-")
    tests = "flood,idle,paced"
    peer = None
    if shutil.which("cutecom"):
        peer = figures(run_bench(args.bench, os.path.join(out, "cutecom"), ["--target", "cutecom"], tests, args, args.display))
    ours = figures(run_bench(args.bench, os.path.join(out, "quillet"),
                             ["--target", "cmd", "--name", "quillet", "--cmd", f"{quillet} {{tty}}",
                              "--open-keys", "click:35,131"], tests, args, args.display + 1))

    print(f"receiving lines of 64 bytes, flood {args.flood_mib:g} MiB x{args.reps}, paced {args.paced_mib:g} MiB")
    print(f"{'':34} {'quillet':>10} {'cutecom':>10} {'ratio':>7}  goal")
    def row(name, key, goal, unit=""):
        a = ours.get(key)
        b = peer.get(key) if peer else None
        ratio = a / b if a is not None and b else None
        print(f"{name:34} {fmt(a, unit):>10} {fmt(b, unit):>10} {fmt(ratio):>7}  {goal}")
    row("flood: until all shown, s", "flood_s", "<= 1.0x")
    row("flood: CPU per MiB, s", "cpu_per_mib", "<= 0.6x")
    row("flood: memory growth per MiB, MB", "mem_per_mib", "<= 0.3x")
    row("idle: CPU %", "idle_cpu_pct", "0 %")
    row("idle: RSS, MB", "idle_rss_mb", "<= 0.4x")
    row("paced (line rate): CPU %", "paced_cpu_pct", "<= 0.5x")
    row("other load on the machine, %", "foreign_pct", "(context)")
    if not peer:
        print("(cutecom is not installed: absolute figures only)")
    print(f"raw results: {out}")

    if os.path.exists(receive):
        print("\nthe window itself (bench_receive):")
        env = dict(os.environ)
        xvfb = None
        if not env.get("DISPLAY"):
            xvfb = subprocess.Popen(["Xvfb", f":{args.display + 2}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            env.update(DISPLAY=f":{args.display + 2}", QT_QPA_PLATFORM="xcb")
            import time
            time.sleep(1)
        try:
            # The longest stall of the window at growing floods: a frame that
            # waits on work done for the whole history shows up only late.
            for mib in args.stall_mib:
                subprocess.run([receive, "--flood-mib", str(mib), "--paced-mib",
                                str(args.paced_mib) if mib == args.stall_mib[0] else "0",
                                "--idle-s", "5" if mib == args.stall_mib[0] else "0"], env=env, check=False)
        finally:
            if xvfb:
                xvfb.terminate()
                xvfb.wait()
        print("goals: longest event-loop gap (UI-thread stall) during each flood <= 50 ms; "
              "paced: all in the table <= 1 s after the last byte")


if __name__ == "__main__":
    main()
