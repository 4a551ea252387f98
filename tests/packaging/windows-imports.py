"""Every function a Windows program imports must be exported by the oldest Windows version the
README names for its build: the import table, as objdump reads it, against the list of what
that version's libraries export.
Usage: windows-imports.py OBJDUMP EXPORTS-LIST... -- PROGRAM..."""

import subprocess
import sys


def imports_of(objdump, program):
    """DLL!function for each function the program imports by name, the DLL in capitals."""
    table = subprocess.run([objdump, "-p", program], capture_output=True, text=True,
                           check=True).stdout
    found, library = set(), None
    for line in table.splitlines():
        if line.strip().startswith("DLL Name:"):
            library = line.split(":", 1)[1].strip().upper()
        elif library and line.startswith("\t") and len(line.split()) == 3:
            _, hint, name = line.split()
            if hint.isdigit():
                found.add(f"{library}!{name}")
        elif not line.strip():
            continue
        elif not line.startswith("\t"):
            library = None
    return found


def exports_in(lists):
    exported = set()
    for path in lists:
        with open(path, encoding="utf-8") as listed:
            for line in listed:
                line = line.split("#", 1)[0].strip()
                if line:
                    library, name = line.split("!")
                    exported.add(f"{library.upper()}!{name}")
    return exported


def main():
    objdump, rest = sys.argv[1], sys.argv[2:]
    cut = rest.index("--")
    exported, programs = exports_in(rest[:cut]), rest[cut + 1:]
    failed = 0
    for program in programs:
        imported = imports_of(objdump, program)
        if not imported:
            print(f"{program}: no imports read", file=sys.stderr)
            failed += 1
        missing = sorted(imported - exported)
        for name in missing:
            print(f"{program}: {name} is not exported by the oldest version", file=sys.stderr)
        failed += bool(missing)
        print(f"{program}: {len(imported)} imports, {len(missing)} missing")
    print(f"{len(programs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
