"""Each folder of the source tree includes only folders below it.

A folder that reaches itself again through the headers it includes is a knot that no change can
be made in alone, and a front end (cli, app, python) that includes another's headers builds on a
program instead of on the libraries. The layers are listed here from the bottom up, and an
include may only point down.
"""
import pathlib
import re
import sys

# Bottom first. resources/ holds the version table that platform/ embeds.
LAYERS = ["resources", "platform", "calc", "points", "fit", "figure", "report"]
FRONT_ENDS = ["cli", "app", "python"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)


def violations(root):
    rank = {folder: i for i, folder in enumerate(LAYERS)}
    for folder in FRONT_ENDS:
        rank[folder] = len(LAYERS)
    for folder in rank:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc"):
                continue
            for target in INCLUDE.findall(path.read_text(errors="replace")):
                if target == folder or target not in rank:
                    continue
                if rank[target] >= rank[folder]:
                    yield f"{path.relative_to(root)} includes {target}/"


def main(root):
    root = pathlib.Path(root)
    missing = [f for f in LAYERS + FRONT_ENDS if not (root / f).is_dir()]
    if missing:
        print("no such folder: " + ", ".join(missing))
        return 1
    found = list(violations(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent))
