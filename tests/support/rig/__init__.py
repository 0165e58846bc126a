"""The rig of the end-to-end cases, the demo and the benchmarks: the run's
folders (workspace), the screen's pixels (pixels), the desktop around the
program (desktop), the program run as a user runs it (runner) and the same
under Wine (wine), the maker's side, the web service and the update files
(refservice), and what the C++ tests name too (shared). Scripts run through
tests/support/python, which puts this package on the module path."""
