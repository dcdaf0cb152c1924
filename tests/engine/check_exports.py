#!/usr/bin/env python3
"""Fails when the shared library exports a symbol of the framework or the product.

    check_exports.py <libSirelo.so>

Allowed: the host entry points and the linker's own markers."""
import subprocess
import sys

ENTRY_POINTS = {"VSTPluginMain", "main", "MAIN", "YVST2DispatchCreateInstance", "GetPluginFactory", "InitDll", "ExitDll",
                "ModuleEntry", "ModuleExit", "YVST3DispatchCreateInstance", "ACFRegisterPlugin", "ACFRegisterComponent",
                "ACFGetClassFactory", "ACFCanUnloadNow", "ACFStartup", "ACFShutdown", "ACFGetSDKVersion",
                "YAAXDispatchCreateInstance", "YAAXDispatchCreateGUI", "YAAXDispatchGetPluginInformation",
                "YAAXProcessCallback"}
LINKER_MARKERS = {"_init", "_fini", "_edata", "_end", "__bss_start"}

out = subprocess.run(["nm", "-D", "--defined-only", sys.argv[1]], check=True, capture_output=True, text=True).stdout
bad = []
for line in out.splitlines():
    parts = line.split()
    if not parts:
        continue
    name = parts[-1].split("@")[0]
    if name in ENTRY_POINTS or name in LINKER_MARKERS:
        continue
    bad.append(name)
if bad:
    print("exported symbols that should be hidden:", *bad[:40], sep="\n  ")
    sys.exit(1)
print("no framework symbol exported")
