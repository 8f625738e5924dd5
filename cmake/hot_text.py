#!/usr/bin/python3
"""The linker script that puts the code a run of ZORV executes at the start
of its text (cmake/hot_text.ld): writes it from a Release build, or checks
a build against it.

usage: cmake/hot_text.py write BUILD_DIR SAMPLE_LIBRARY > cmake/hot_text.ld
       cmake/hot_text.py check BUILD_DIR SAMPLE_LIBRARY SCRIPT

Most of a run of the static ZORV is the kernel mapping its pages in and
out: each page fault on the program's text maps the pages around it. Left
where the linker puts them, the C library's start-up, stdio and string
functions and ZORV's own code are spread over the whole text, and a run
faults on nearly every part of it. Gathered, they fill a few pages.

`write` runs ZORV one instruction at a time (cmake/trace_code.c, which it
builds with cc) as a login would run it: with and without -F, with and
without TZ, on the sample library with its birthdays, events, messages and
reminders. It runs natively, so the start-up's work for the kernel's vDSO
is seen too. For each instruction that ran it finds the input section that
holds it in the linker's map (ZORV.map, beside ZORV), and writes a script
that gathers those sections, and all of ZORV's own code, before the rest
of the text.

`check` (the hot_text test) fails when an object the script names is no
longer linked into the gathered code, or when code those runs execute
lies outside it: the C library changed (a new Debian release), or ZORV now
calls a function it did not. Write the script again then.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

HOT = ".text.hot"
OWN_PATTERNS = [
    "*.ltrans.o(.text .text._Z* .text.startup.* .text.hot.*)",
    "*libzorv_core.a:*(.text .text._Z* .text.startup.* .text.hot.*)",
    "*main.cc.o(.text .text._Z* .text.startup.* .text.hot.*)",
]


def code_sections(map_path):
    """(address, size, output section, file, name) of every input section of
    the code, in address order."""
    sections = []
    output = None
    pending = None
    memory_map = False
    for line in open(map_path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("Linker script and memory map"):
            memory_map = True
            continue
        if not memory_map:
            continue
        match = re.match(r"^(\.\S+)", line)
        if match:
            output = match.group(1)
            pending = None
            continue
        match = re.match(r"^ (\.text\S*)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+) (.*))?$", line)
        if match:
            if match.group(2) is None:
                pending = match.group(1)  # a long name; its address is on the next line
                continue
            name, address, size, path = match.groups()
        else:
            match = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+) (\S.*)$", line)
            if not match or pending is None:
                pending = None
                continue
            name = pending
            address, size, path = match.groups()
        pending = None
        if int(size, 16) > 0 and output is not None and output.startswith(".text"):
            sections.append((int(address, 16), int(size, 16), output, path.strip(), name))
    sections.sort()
    return sections


def is_own(path):
    """Whether a section is ZORV's own code (gathered whole)."""
    return path.endswith(".ltrans.o") or "libzorv_core.a(" in path or path.endswith("main.cc.o")


def library_member(path):
    """("libc.a", "malloc.o") for a section of an archive's member, or None."""
    match = re.match(r"^(?:.*/)?(lib[^/]*\.a)\(([^)]+)\)$", path)
    return match.groups() if match else None


def processor_version(member):
    """"strlen" for strlen-avx2.o, a version of strlen for some processors;
    None for an object that is not one."""
    match = re.match(r"^([a-z0-9_]+)-(?:sse2|ssse3|sse4_1|sse4_2|avx|avx2|evex|evex512|avx512|generic)"
                     r"(?:-[a-z0-9_-]+)?\.o$", member)
    return match.group(1) if match else None


def symbol_names(binary):
    """The code symbols of the binary, local ones too: (address, name) in
    address order."""
    listing = subprocess.run(["nm", binary], check=True, capture_output=True, text=True).stdout
    names = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwWi":
            names.append((int(fields[0], 16), fields[2]))
    names.sort()
    return names


def executed_addresses(binary, library, work):
    """The link addresses of the instructions some login-like run executes,
    found by running ZORV one instruction at a time (cmake/trace_code.c)."""
    tracer = os.path.join(work, "trace_code")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "trace_code.c")
    subprocess.run(["cc", "-O2", "-o", tracer, source], check=True)
    # Each run in an environment of its own, as small as a login's and the
    # same wherever the test runs; LD_LIBRARY_PATH, which some logins set,
    # is read at start even by a static program.
    runs = [
        (["-F26101997"], {}),
        ([], {}),
        ([], {"TZ": "Europe/Berlin"}),
        ([], {"TZ": "UTC", "LD_LIBRARY_PATH": "/usr/local/lib:/opt/lib"}),
        (["-libdir=" + library], {}),
        (["-libdir=" + library, "-F24122026"], {"TZ": "America/New_York"}),
        (["-libdir=" + library, "-F29022024", "-lr"], {}),
        (["-libdir=" + library, "+lr"], {}),
    ]
    addresses = set()
    for arguments, environment in runs:
        env = {"PATH": "/usr/bin:/bin", "HOME": work, "LANG": "C.UTF-8", **environment}
        listing = subprocess.run([tracer, binary, *arguments], check=True, cwd=work, env=env,
                                 capture_output=True, text=True, timeout=200).stdout
        addresses.update(int(line, 16) for line in listing.split())
    return addresses


def executed_sections(build, library, sections):
    """The input sections that hold code some run executes, each with the
    name of a function of it that runs."""
    binary = os.path.abspath(os.path.join(build, "ZORV"))
    starts = [section[0] for section in sections]
    names = symbol_names(binary)
    name_starts = [address for address, _ in names]
    found = {}
    with tempfile.TemporaryDirectory() as work:
        addresses = executed_addresses(binary, os.path.abspath(library), work)
    for address in sorted(addresses):
        i = bisect.bisect_right(starts, address) - 1
        if i < 0 or address >= sections[i][0] + sections[i][1] or sections[i] in found:
            continue  # outside the text's input sections (.init, .plt, .fini), or known
        j = bisect.bisect_right(name_starts, address) - 1
        found[sections[i]] = names[j][1] if j >= 0 else hex(address)
    return found


def write(build, library):
    sections = code_sections(os.path.join(build, "ZORV.map"))
    members = set()
    objects = set()  # the C run-time's start-up objects, such as rcrt1.o
    for section in executed_sections(build, library, sections):
        if is_own(section[3]):
            continue  # gathered whole, first
        member = library_member(section[3])
        if member:
            members.add(member)
        else:
            objects.add(os.path.basename(section[3]))
    print("/* The code a run of ZORV executes, gathered at the start of its text so")
    print("   that a run faults on as few of its pages as it can. Written by")
    print("   cmake/hot_text.py, which says why and when to write it again: ZORV's")
    print("   own code first, whole, then the objects of the C run-time and of the C")
    print("   library that a run executes. */")
    print("SECTIONS")
    print("{")
    print(f"  {HOT} :")
    print("  {")
    for pattern in OWN_PATTERNS:
        print(f"    {pattern}")
    for name in sorted(objects):
        print(f"    *{name}(.text .text.*)")
    for archive, member in sorted(members):
        print(f"    *{archive}:{member}(.text .text.*)")
    print("  }")
    print("}")
    print("INSERT BEFORE .text;")


def check(build, library, script):
    sections = code_sections(os.path.join(build, "ZORV.map"))
    problems = []
    gathered = {library_member(section[3]) for section in sections if section[2] == HOT}
    gathered.discard(None)
    named = re.findall(r"^\s*\*(lib[^:]+\.a):([^*(\s]+)\(", open(script, encoding="utf-8").read(), re.M)
    for archive, member in named:
        if (archive, member) not in gathered:
            problems.append(f"{archive}({member}) is named in the script but not gathered")
    if not any(section[2] == HOT and is_own(section[3]) for section in sections):
        problems.append("ZORV's own code is not gathered")
    # The C library has a version of each string function for each kind of
    # processor (strlen-avx2.o, strlen-sse2.o, ...) and takes one at start.
    # One of them gathered is enough: another machine takes another.
    families = {processor_version(member) for archive, member in gathered} - {None}
    if not problems:
        for section, function in sorted(executed_sections(build, library, sections).items()):
            if section[2] == HOT:
                continue
            member = library_member(section[3])
            where = f"{section[4]} of {section[3]} lies in {section[2]}"
            if member and processor_version(member[1]) in families:
                print(f"hot_text: {function} runs, this processor's version; {where}")
            else:
                problems.append(f"{function} runs, but {where}")
    for problem in problems:
        print("hot_text: " + problem)
    if problems:
        print(f"hot_text: write {script} again with cmake/hot_text.py")
        return 1
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        return check(*sys.argv[2:])
    sys.exit(__doc__.split("\n\n")[1])


if __name__ == "__main__":
    sys.exit(main())
