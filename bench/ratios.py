"""The ratios of a benchmark, printed as they are measured, each with its goal
where it has one; the run's exit status says whether every goal was met.

    ratios = Ratios()
    ratios.report("start to splash painted", 1.07, goal=1.2)
    ratios.report("start to first box", 1.4, against="bare splash + two curl requests")
    return ratios.status()
"""


class Ratios:
    def __init__(self):
        self.missed = []

    def report(self, name, value, goal=None, against=None):
        """Prints one ratio (lower is better), what it is measured against and
        its goal, and whether it met the goal."""
        notes = [against] if against else []
        if goal is not None:
            met = value <= goal
            notes.append("goal <= %.2f: %s" % (goal, "met" if met else "MISSED"))
            if not met:
                self.missed.append("%s %.3f > %.2f" % (name, value, goal))
        # Three places, so that a ratio just over its goal does not print as the goal.
        print("ratio %-30s %.3f%s" % (name + ":", value, " (%s)" % "; ".join(notes) if notes else ""))

    def status(self):
        """0 when every ratio met its goal; otherwise names the misses and gives 1."""
        for miss in self.missed:
            print("missed its goal: " + miss)
        return 1 if self.missed else 0
