#!/usr/bin/env python3
"""What a running process costs over a while, read from /proc.
  process_load.py PID SECONDS
prints "CPU% WAKEUPS/s INVOLUNTARY/s" for the whole process over SECONDS (its CPU time as a share
of one core, its voluntary context switches, then the involuntary ones), and on a second line each
thread by name, busiest waker first: "name:VOLUNTARY+INVOLUNTARY/s,CPU%" (threads of one name are
summed; the process's first thread is "main")."""
import glob
import sys
import time


def totals(pid):
    tasks = {}
    for task in glob.glob("/proc/%s/task/*" % pid):
        try:
            cpu = int(open(task + "/schedstat").read().split()[0])
            # The main thread by its place: threads that set no name of their own carry its name.
            name = "main" if task.endswith("/" + pid) else open(task + "/comm").read().strip()
            fields = dict(line.split(":", 1) for line in open(task + "/status"))
            tasks[task] = (name, cpu, int(fields["voluntary_ctxt_switches"]), int(fields["nonvoluntary_ctxt_switches"]))
        except (FileNotFoundError, ProcessLookupError):
            pass    # a thread that ended meanwhile
    return tasks


def main():
    pid, seconds = sys.argv[1], float(sys.argv[2])
    before = totals(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = totals(pid)
    elapsed = time.monotonic() - start
    cpu = vol = invol = 0
    threads = {}
    for task, (name, c, v, i) in after.items():
        _, c0, v0, i0 = before.get(task, (name, 0, 0, 0))
        cpu, vol, invol = cpu + c - c0, vol + v - v0, invol + i - i0
        wakeups, preempted, share = threads.get(name, (0.0, 0.0, 0.0))
        threads[name] = (wakeups + (v - v0) / elapsed, preempted + (i - i0) / elapsed,
                         share + 100.0 * (c - c0) / 1e9 / elapsed)
    print("%.2f %.0f %.0f" % (100.0 * cpu / 1e9 / elapsed, vol / elapsed, invol / elapsed))
    print(" ".join("%s:%.0f+%.0f,%.1f%%" % (name, w, i, c)
                   for name, (w, i, c) in sorted(threads.items(), key=lambda kv: -(kv[1][0] + kv[1][1]))
                   if w + i >= 1 or c >= 0.1))


if __name__ == "__main__":
    main()
