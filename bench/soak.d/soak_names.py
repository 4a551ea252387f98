"""The process names of the soak: what each child runs as, and what the monitor watches."""

import os
import shutil
from dataclasses import dataclass

SLEEP = shutil.which("sleep") or "/bin/sleep"


@dataclass(frozen=True)
class Kind:
    key: str
    name: str  # the name the monitor must report: comm, completed where the kernel cut it
    watched: bool
    folder: str  # "links" for a symlink to sleep, "copies" for a copy of it
    argv0: str | None = None  # None: the path itself, as a shell would pass it


# The kernel cuts comm at 15 characters. The long names share their first 15, so only a
# completed name tells the watched one from its sibling; one is completed from the command
# line (a symlink, exe resolves to sleep), the other from the executable (a copy, argv[0]
# says nothing).
KINDS = [
    Kind("alpha", "soakAlpha", True, "links"),
    Kind("ALPHA", "SOAKALPHA", True, "links"),
    Kind("beta", "soakBeta", True, "links"),
    Kind("long", "soakLongWatchedName", True, "links"),
    Kind("longcopy", "soakLongWatchedName", True, "copies", argv0="sleep"),
    Kind("fifteen", "soakFifteenChar", True, "links"),
    # A blank and parentheses, as /proc/PID/stat shows them around the name itself.
    Kind("paren", "soak) (9", True, "links"),
    Kind("nope", "soakLongWatchedNope", False, "links"),
    Kind("prefix", "soakAlph", False, "links"),
    Kind("suffix", "soakAlphaX", False, "links"),
    Kind("gamma", "soakGamma", False, "links"),
]
KIND = {kind.key: kind for kind in KINDS}

# Command-line order matters: it is the order of the passes. The last name repeats the first
# in another case and must add no line.
WATCHED_ARGUMENTS = ["soakalpha", "SOAKBETA", "SoakLongWatchedName", "soakfifteenchar",
                     "SOAK) (9", "SoakAlpha"]


def pass_index(name, watched_arguments):
    """The first watched argument that matches a process name, or None."""
    lowered = name.lower()
    for index, argument in enumerate(watched_arguments):
        if argument.lower() == lowered:
            return index
    return None


def make_executables(root):
    """Creates the symlinks and copies under root; returns key -> (executable, argv0)."""
    paths = {}
    for kind in KINDS:
        folder = os.path.join(root, kind.folder)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, kind.name)
        if not os.path.exists(path):
            if kind.folder == "links":
                os.symlink(SLEEP, path)
            else:
                shutil.copy2(SLEEP, path)
        paths[kind.key] = (path, kind.argv0 or path)
    return paths
