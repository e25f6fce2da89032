#!/bin/bash
# The player in a window, as a whole process: for the menu, each level and a
# drag of the menu, each run on a fresh virtual X server at 1280x720 (its
# OpenGL is Mesa's software one, as on any machine without a graphics
# driver). Per run it measures, from outside:
#   mapped   ms from start until the window is on the screen
#   drawn    ms until the window first shows a picture
#   settled  ms until the picture last changed before it stood still for 1 s
#            (within the first 4 s; "-" when it keeps moving)
#   trace    ms until the player's own "first-frame" trace line (if it has one)
#   cpu      share of one core over 10 s: from 3 s after start, or while a
#            finger (xdotool) drags the menu to and fro
#   peak     peak resident memory in MiB; threads at the end
# and prints median and range of the runs, one column per player.
#
#   bench/window_bench.sh [options] [LABEL=]PLAYER ...
#     --runs N         runs per case (default 5)
#     --cases LIST     comma-separated: menu, drag, or scene names
#                      (default menu, every level of the first player, drag)
#     --env LABEL=VAR=VALUE   an extra column: LABEL's player with that variable
#                      (e.g. before-sw=SDL_RENDER_DRIVER=software)
# Without a player it measures build/picturebook. Runs of the players are
# interleaved so that a change in the machine's load hits them alike.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs=5
cases=""
players=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    --env) extra+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) players+=("$1"); shift ;;
  esac
done
[ ${#players[@]} -gt 0 ] || players=("$here/../build/picturebook")
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at start"

python3 - "$runs" "$cases" "${#players[@]}" "${players[@]}" "${extra[@]+"${extra[@]}"}" <<'PY'
import ctypes, json, os, re, signal, statistics, subprocess, sys, tempfile, threading, time

# Stopped from outside, the runs still end their player and X server.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
signal.signal(signal.SIGINT, lambda *_: sys.exit(1))

runs = int(sys.argv[1])
cases_arg = sys.argv[2]
n = int(sys.argv[3])
columns = []  # (label, player, extra environment)
for spec in sys.argv[4:4 + n]:
    label, _, path = spec.rpartition("=")
    path = os.path.realpath(path)
    if not label:
        label = os.path.basename(os.path.dirname(os.path.dirname(path))) or path
    columns.append((label, path, {}))
for spec in sys.argv[4 + n:]:
    label, var, value = re.match(r"([^=]+)=([^=]+)=(.*)", spec).groups()
    base = next(c for c in columns if c[0] == label)
    columns.append((label + " " + var + "=" + value, base[1], {var: value}))

W, H = 1280, 720
START_CPU = 3.0   # s after start when the still-screen CPU window begins
CPU_SECONDS = 10.0
TITLE = b"Picture Book"

if cases_arg:
    cases = cases_arg.split(",")
else:
    # The levels: the scenes of the build's manifest that carry the back button.
    content = os.path.join(os.path.dirname(columns[0][1]), "content")
    def holds(node, kind):
        if isinstance(node, dict):
            return node.get("kind") == kind or any(holds(v, kind) for v in node.values())
        return isinstance(node, list) and any(holds(v, kind) for v in node)
    with open(os.path.join(content, "manifest.json")) as f:
        names = json.load(f)["scenes"]
    levels = []
    for name in names:
        with open(os.path.join(content, "scenes", name + ".json")) as f:
            if holds(json.load(f).get("objects", []), "GUIBackButton"):
                levels.append(name)
    cases = ["menu"] + levels + ["drag"]

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
IS_VIEWABLE, Z_PIXMAP, ALL_PLANES = 2, 2, 0xFFFFFFFF
# Windows come and go while they are looked at; such errors are no reason to stop.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ERROR_HANDLER)

def game_window(dpy):
    """The viewable top-level window titled like the game, or 0."""
    root = x11.XDefaultRootWindow(dpy)
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids),
                          ctypes.byref(count)):
        return 0
    found = 0
    for i in range(count.value):
        w = kids[i]
        a = XWindowAttributes()
        if not x11.XGetWindowAttributes(dpy, w, ctypes.byref(a)) or a.map_state != IS_VIEWABLE:
            continue
        name = ctypes.c_char_p()
        if x11.XFetchName(dpy, w, ctypes.byref(name)) and name.value:
            if name.value == TITLE:
                found = w
            x11.XFree(name)
        if found:
            break
    if kids:
        x11.XFree(kids)
    return found

def picture(dpy, win):
    """A hash of the window's pixels."""
    img = x11.XGetImage(dpy, win, 0, 0, W, H, ALL_PLANES, Z_PIXMAP)
    if not img:
        return None
    i = img.contents
    h = hash(ctypes.string_at(i.data, i.bytes_per_line * i.height))
    x11.XFree(i.data)
    x11.XFree(img)
    return h

def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime

def status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0

def start_x():
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (W, H),
                          "-nolisten", "tcp", "-noreset"], pass_fds=[w],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    return x, ":" + number.decode().strip()

def drag_commands(seconds):
    """xdotool words for a finger held down and moved to and fro across the strip."""
    words = ["mousemove", "1000", "400", "mousedown", "1"]
    steps = int(seconds * 60)
    x = 1000.0
    v = -10.0  # pixels per step: 600 px/s
    for _ in range(steps):
        x += v
        if x < 280 or x > 1000:
            v = -v
        words += ["sleep", "0.016", "mousemove", str(int(x)), "400"]
    return words + ["mouseup", "1"]

def one_run(player, env_extra, case):
    x, display = start_x()
    env = dict(os.environ, DISPLAY=display, **env_extra)
    prefs = tempfile.mkdtemp(prefix="pb-window-bench-")
    scene = "mainmenu" if case in ("menu", "drag") else case
    dpy = None
    p = None
    out = {}
    try:
        t0 = time.monotonic()
        p = subprocess.Popen([player, "--scene", scene, "--size", "%dx%d" % (W, H),
                              "--prefs", prefs, "--trace"], env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        def read_trace():
            for line in p.stderr:
                if b" first-frame" in line and "trace" not in out:
                    out["trace"] = (time.monotonic() - t0) * 1000
        reader = threading.Thread(target=read_trace, daemon=True)
        reader.start()
        while dpy is None and time.monotonic() - t0 < 5:
            dpy = x11.XOpenDisplay(display.encode()) or None
            time.sleep(0.001)
        win = 0
        while not win and p.poll() is None and time.monotonic() - t0 < 10:
            win = game_window(dpy)
            if not win:
                time.sleep(0.001)
        if not win:
            raise RuntimeError("no window (exit code %s)" % p.poll())
        out["mapped"] = (time.monotonic() - t0) * 1000
        first = picture(dpy, win)
        last, changed = first, out["mapped"]
        while time.monotonic() - t0 < 4.0:
            h = picture(dpy, win)
            now = (time.monotonic() - t0) * 1000
            if h != last:
                if "drawn" not in out:
                    out["drawn"] = now
                changed, last = now, h
            time.sleep(0.005)
        if "drawn" in out and (time.monotonic() - t0) * 1000 - changed >= 1000:
            out["settled"] = changed
        x11.XCloseDisplay(dpy)
        dpy = None
        hz = os.sysconf("SC_CLK_TCK")
        if case == "drag":
            drag = subprocess.Popen(["xdotool"] + drag_commands(CPU_SECONDS), env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            a, ta = cpu_ticks(p.pid), time.monotonic()
            drag.wait()
            b, tb = cpu_ticks(p.pid), time.monotonic()
        else:
            time.sleep(max(0.0, START_CPU - (time.monotonic() - t0)))
            a, ta = cpu_ticks(p.pid), time.monotonic()
            time.sleep(CPU_SECONDS)
            b, tb = cpu_ticks(p.pid), time.monotonic()
        out["cpu"] = 100.0 * (b - a) / hz / (tb - ta)
        out["peak"] = status(p.pid, "VmHWM") / 1024.0
        out["threads"] = status(p.pid, "Threads")
        if p.poll() is not None:
            raise RuntimeError("the player ended early (exit code %s)" % p.returncode)
        p.terminate()
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        return out
    finally:
        if dpy:
            x11.XCloseDisplay(dpy)
        if p and p.poll() is None:
            p.kill()
            p.wait()
        x.terminate()
        x.wait()
        subprocess.run(["rm", "-rf", prefs])

metrics = [("mapped", "ms", "%.0f"), ("drawn", "ms", "%.0f"), ("settled", "ms", "%.0f"),
           ("trace", "ms", "%.0f"), ("cpu", "%", "%.2f"), ("peak", "MiB", "%.1f"),
           ("threads", "", "%.0f")]
results = {}  # (case, column) -> list of run results
for case in cases:
    for i in range(runs):
        for label, player, env_extra in columns:
            try:
                r = one_run(player, env_extra, case)
            except Exception as e:  # a failed run is shown, the others go on
                print("  %s %s run %d: %s" % (label, case, i + 1, e), file=sys.stderr)
                r = {}
            results.setdefault((case, label), []).append(r)
            print("  %-6s %-10s run %d: %s" % (case, label, i + 1, ", ".join(
                "%s %s" % (k, f % r[k]) for k, _, f in metrics if k in r)), file=sys.stderr, flush=True)

def cell(values, f):
    if not values:
        return "-"
    if len(values) == 1:
        return f % values[0]
    return "%s (%s-%s)" % (f % statistics.median(values), f % min(values), f % max(values))

labels = [c[0] for c in columns]
width = max(22, *(len(l) for l in labels))
print("\nmedian (range) of %d runs; fresh Xvfb %dx%d per run" % (runs, W, H))
print("%-8s %-12s " % ("case", "what") + " ".join("%-*s" % (width, l) for l in labels))
for case in cases:
    for key, unit, f in metrics:
        cells = []
        for label in labels:
            rs = results[(case, label)]
            vals = [r[key] for r in rs if key in r]
            c = cell(vals, f)
            if key == "settled" and vals and len(vals) < len(rs):
                c += " %d/%d" % (len(vals), len(rs))
            cells.append(c)
        if all(c == "-" for c in cells):
            continue
        name = key + (" " + unit if unit else "")
        print("%-8s %-12s " % (case, name) + " ".join("%-*s" % (width, c) for c in cells))
print("load %s at the end" % " ".join(open("/proc/loadavg").read().split()[:3]))
PY
