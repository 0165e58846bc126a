"""The desktop rig of the end-to-end cases, the demo and the benchmarks: the
run's folders (workspace), the screen's pixels (pixels), the desktop around
the program (desktop), the program run as a user runs it (runner) and the same
under Wine (wine). The maker's side, the web service and the update files,
is tests/refservice."""
