#!/usr/bin/env python3
"""Fails unless the library's dynamic symbol table defines exactly the VST 3 module entries."""
import subprocess
import sys

EXPECTED = {"GetPluginFactory", "InitDll", "ExitDll", "ModuleEntry", "ModuleExit", "YVST3DispatchCreateInstance"}

out = subprocess.run(["nm", "-D", "--defined-only", sys.argv[1]], check=True, capture_output=True, text=True).stdout
names = {line.split()[-1] for line in out.splitlines() if line.strip()}
print("\n".join(sorted(names)))
if names != EXPECTED:
    print("missing:", sorted(EXPECTED - names), "unexpected:", sorted(names - EXPECTED))
    sys.exit(1)
