"""The process names of the soak: what each child runs as, and what the monitor watches."""

import os
import random
import shutil
import string
from dataclasses import dataclass

SLEEP = shutil.which("sleep") or "/bin/sleep"


@dataclass(frozen=True)
class Kind:
    key: str
    name: str  # the name the monitor must report: comm, completed where the kernel cut it
    watched: bool
    folder: str  # "links" for a symlink to sleep, "copies" for a copy of it
    argv0: str | None = None  # None: the path itself, as a shell would pass it


class Names:
    """One run's names. The tag makes them the run's own, so that two soaks on one machine, or
    children left behind by a soak that was killed, never meet."""

    def __init__(self, tag=None):
        self.tag = tag or "".join(random.choices(string.ascii_lowercase, k=3))
        t, T = self.tag, self.tag.upper()
        # The kernel cuts comm at 15 characters. The long names share their first 15, so only
        # a completed name tells the watched one from its sibling; one is completed from the
        # command line (a symlink: exe resolves to sleep), the other from the executable (a
        # copy: argv[0] says nothing).
        kinds = [
            Kind("alpha", f"soak{t}Alpha", True, "links"),
            Kind("ALPHA", f"SOAK{T}ALPHA", True, "links"),
            Kind("beta", f"soak{t}Beta", True, "links"),
            Kind("long", f"s{t}LongWatchedName", True, "links"),
            Kind("longcopy", f"s{t}LongWatchedName", True, "copies", argv0="sleep"),
            Kind("fifteen", f"s{t}FifteenChar", True, "links"),
            # A blank and parentheses, as /proc/PID/stat shows them around the name itself.
            Kind("paren", f"s{t}) (9", True, "links"),
            Kind("nope", f"s{t}LongWatchedNope", False, "links"),
            Kind("prefix", f"soak{t}Alph", False, "links"),
            Kind("suffix", f"soak{t}AlphaX", False, "links"),
            Kind("gamma", f"soak{t}Gamma", False, "links"),
        ]
        self.kinds = {kind.key: kind for kind in kinds}
        # Command-line order matters: it is the order of the passes. The last name repeats
        # the first in another case and must add no line.
        self.watched = [f"soak{t}alpha", f"SOAK{T}BETA", f"S{T}LongWatchedName",
                        f"s{t}fifteenchar", f"S{T}) (9", f"Soak{T}Alpha"]

    def make_executables(self, root):
        """Creates the symlinks and copies under root; returns key -> (executable, argv0)."""
        paths = {}
        for kind in self.kinds.values():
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


def pass_index(name, watched_arguments):
    """The first watched argument that matches a process name, or None."""
    lowered = name.lower()
    for index, argument in enumerate(watched_arguments):
        if argument.lower() == lowered:
            return index
    return None
