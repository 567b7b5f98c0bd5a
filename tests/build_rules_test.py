"""Every file the build generates has its rule in one target.

Make builds the targets of a parallel build side by side, each from its own build.make. A file
whose rule two targets hold can be made twice at once, and the target that reads it may take it
half written: that is how a parallel build once embedded a broken translation.
"""
import collections
import pathlib
import re
import sys

RULE = re.compile(r"^([^\s#.%$][^:]*?):(?: |$)")


def generated_files(build_make):
    """The files with a recipe in one target's build.make, object files aside."""
    lines = build_make.read_text().split("\n")
    for i, line in enumerate(lines):
        m = RULE.match(line)
        if not m or m.group(1).endswith(".o") or ".dir/" in m.group(1):
            continue
        j = i + 1
        while j < len(lines) and lines[j] and not lines[j].startswith("\t"):
            j += 1  # the rule's further dependency lines
        if j < len(lines) and lines[j].startswith("\t"):
            yield m.group(1)


def main(build_dir):
    makers = collections.defaultdict(set)
    targets = sorted(pathlib.Path(build_dir).rglob("build.make"))
    for build_make in targets:
        for output in generated_files(build_make):
            makers[output].add(build_make.parent.name)
    twice = {o: sorted(t) for o, t in makers.items() if len(t) > 1}
    for output, by in sorted(twice.items()):
        print(f"{output}: made by {', '.join(by)}")
    if not targets or not makers:
        print(f"no rules found under {build_dir}")
        return 1
    return 1 if twice else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
