"""Prints the day's figures (the JSON of the "Day/<size>/<step>" benchmarks) as a markdown
table: each step's median time at both sizes, its yardstick and their ratio where it has one,
how the time grows from a tenth of the event to the whole, and whether each aim is met."""

import json
import sys

# Step, its benchmark (or benchmark:counter in ms), its yardstick, its time aim at full size (ms).
STEPS = [
    ("File > Open", "open", "yardstick-read", 100),
    ("File > Save", "save", "yardstick-write", 100),
    ("Automatic backup", "backup", "yardstick-write", 100),
    ("Completion pass", "completion", None, 100),
    ("Ranking and seating", "ranking", None, 100),
    ("A card posted (with backup start)", "card-posted", None, 5),
    ("Roster column fitting", "column-fit", None, 100),
    ("Roster find (no match)", "find", None, 100),
    ("Remote registration download", "download+process", None, 100),
    ("Remote registration Process", "download+process:process_ms", None, 100),
    ("E-mail run to the sink", "mail-run", None, 100),
]
YARDSTICK_FACTOR = 3.0
# A write's yardstick is a plain synced write of the same bytes: the save and the backup add
# their layout and their safety to it, and may cost this much more.
WRITE_FACTOR = 1.25
GROWTH_LIMIT = 12.0
UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(path):
    figures = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            # "Day/<size>/<step>", without the run's settings ("/iterations:1/repeats:3").
            name = "/".join(b.get("run_name", b["name"]).split("/")[:3])
            if b.get("error_occurred"):
                figures[name] = {"error": b.get("error_message", "error")}
                continue
            entry = {"time": b["real_time"] * UNITS[b.get("time_unit", "ns")]}
            for key, value in b.items():
                if isinstance(value, (int, float)) and key.endswith("_ms"):
                    entry[key] = value
            entry["records"] = b.get("records")
            figures[name] = entry
    return figures


def value(figures, size, key):
    bench, _, counter = key.partition(":")
    entry = figures.get(f"Day/{size}/{bench}")
    if entry is None or "error" in entry:
        return None
    return entry.get(counter) if counter else entry["time"]


def ms(v):
    if v is None:
        return "–"
    return f"{v:,.0f}" if v >= 100 else f"{v:.2f}" if v < 10 else f"{v:.1f}"


def main():
    figures = load(sys.argv[1])
    records = {s: next((e.get("records") for n, e in figures.items() if n.startswith(f"Day/{s}/") and e.get("records")), None)
               for s in ("tenth", "full")}
    print(f"Records: tenth {records['tenth']:.0f}, full {records['full']:.0f}; times in ms (medians of 3 runs).\n"
          if all(records.values()) else "")
    print("| Step | Tenth | Tenth yardstick (ratio) | Full | Full yardstick (ratio) | Full / tenth | Aims |")
    print("|---|---:|---:|---:|---:|---:|---|")
    missed = 0
    for title, key, yard, aim in STEPS:
        t, f = value(figures, "tenth", key), value(figures, "full", key)
        aims = []
        yardsticks = {}
        for size, v in (("tenth", t), ("full", f)):
            y = value(figures, size, yard) if yard else None
            ratio = v / y if v is not None and y else None
            yardsticks[size] = f"{ms(y)} ({ratio:.1f}×)" if ratio is not None else ""
            if ratio is not None:
                factor = WRITE_FACTOR if yard == "yardstick-write" else YARDSTICK_FACTOR
                aims.append((f"{size} ≤ {factor:g}× yardstick", ratio <= factor))
        growth = f / t if f is not None and t else None
        if f is not None:
            aims.append((f"full < {aim} ms", f < aim))
        if growth is not None:
            aims.append((f"growth ≤ {GROWTH_LIMIT:.0f}×", growth <= GROWTH_LIMIT))
        missed += sum(1 for _, ok in aims if not ok)
        growth_text = f"{growth:.1f}×" if growth is not None else "–"
        if yard:
            yt, yf = value(figures, "tenth", yard), value(figures, "full", yard)
            if yt and yf:
                growth_text += f" (yardstick {yf / yt:.1f}×)"
        cells = [title, ms(t), yardsticks["tenth"], ms(f), yardsticks["full"], growth_text,
                 "; ".join(f"{name} {'met' if ok else '**missed**'}" for name, ok in aims)]
        print("| " + " | ".join(cells) + " |")
    print(f"\nAims missed: {missed}.")
    errors = [n for n, e in figures.items() if "error" in e]
    for n in errors:
        print(f"\n{n}: {figures[n]['error']}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
