#!/usr/bin/env python3
"""The slowest CTest entries of a run, with the share of its limit each took.

  tools/slowest.py BUILD_DIR JUNIT_FILE [COUNT]

JUNIT_FILE is what `ctest --output-junit` wrote; the limits come from
`ctest --show-only=json-v1` in BUILD_DIR (CTest's default of 1500 s where a
test sets none). A test drifting towards its limit shows here before a busy
machine fails it.
"""

import json
import subprocess
import sys
import xml.etree.ElementTree as ET

DEFAULT_LIMIT = 1500.0


def limits(build_dir):
    shown = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                           check=True, capture_output=True, text=True).stdout
    result = {}
    for test in json.loads(shown).get("tests", []):
        limit = DEFAULT_LIMIT
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                limit = float(prop["value"])
        result[test["name"]] = limit
    return result


def durations(junit_file):
    root = ET.parse(junit_file).getroot()
    return {case.get("name"): float(case.get("time", "0")) for case in root.iter("testcase")}


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir, junit_file = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    limit_of = limits(build_dir)
    taken = sorted(durations(junit_file).items(), key=lambda item: item[1], reverse=True)
    print(f"== the {count} slowest tests, with the share of their limit")
    for name, seconds in taken[:count]:
        limit = limit_of.get(name, DEFAULT_LIMIT)
        print(f"  {name:<40} {seconds:7.1f} s  {100 * seconds / limit:3.0f}% of {limit:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
