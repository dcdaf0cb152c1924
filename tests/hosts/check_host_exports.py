#!/usr/bin/env python3
"""Fails unless the library's dynamic symbol table defines exactly the host entry points: the VST 3
module entries, the VST 2 entry under its three names (one address), the AAX library entries and
the dispatch functions."""
import subprocess
import sys

VST3 = {"GetPluginFactory", "InitDll", "ExitDll", "ModuleEntry", "ModuleExit", "YVST3DispatchCreateInstance"}
VST2 = {"VSTPluginMain", "main", "MAIN", "YVST2DispatchCreateInstance"}
AAX = {"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow", "ACFStartup",
       "ACFShutdown", "ACFGetSDKVersion", "YAAXDispatchCreateInstance", "YAAXDispatchCreateGUI",
       "YAAXDispatchGetPluginInformation", "YAAXProcessCallback"}
EXPECTED = VST3 | VST2 | AAX

out = subprocess.run(["nm", "-D", "--defined-only", sys.argv[1]], check=True, capture_output=True, text=True).stdout
symbols = {}
for line in out.splitlines():
    fields = line.split()
    if len(fields) >= 3:
        symbols[fields[-1]] = fields[0]
names = set(symbols)
print("\n".join(sorted(names)))
failed = False
if names != EXPECTED:
    print("missing:", sorted(EXPECTED - names), "unexpected:", sorted(names - EXPECTED))
    failed = True
addresses = {symbols.get(n) for n in ("VSTPluginMain", "main", "MAIN")}
if len(addresses) != 1:
    print("VSTPluginMain, main and MAIN lie at different addresses:", addresses)
    failed = True
sys.exit(1 if failed else 0)
