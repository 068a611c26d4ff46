#!/usr/bin/env python3
"""Mechanical checks of the source tree; each finding names its file and line.

  tools/checks.py [--root DIR] [CHECK ...]   run the checks (all by default); exit 1 on a finding
  tools/checks.py --self-test                plant one violation per check in a scratch tree and
                                             require each check to find it, and a clean tree to pass

Checks: format (clang-format --dry-run --Werror), layers (the include arrows
between src/ layers, by the table src/layers.txt that CMake also links by), os
(Q_OS_ and _WIN32 only in src/platform, and not in its os/shared, which both
systems compile alike), gui (Qt Gui, Widgets and Svg headers
only in src/ui), private (a header ending in _p.h is included only from its
own folder of src/; tests may look inside), slots (no slot deletes the sender
or context of its own connection), files (outside src/platform no file is
opened by QFile, QSaveFile, QLockFile, QSettings, QTemporaryFile, standard
streams or fopen).
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_DIRS = ("src", "tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".cpp", ".h")

LAYERS_FILE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "layers.txt")


def read_layers(path):
    """What each layer may include besides itself, from the table CMake links by."""
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                name, below = line.split(":", 1)
                allowed[name.strip()] = set(below.split())
    return allowed


# The comments name the rules the table keeps; a missing arrow is reported
# with the rule it breaks, and an arrow the rules forbid is reported in the table.
ALLOWED = read_layers(LAYERS_FILE)
BELOW_APP = set(ALLOWED) - {"app", "ui"}
NEVER = [
    (BELOW_APP, {"app", "ui"}, "nothing below app includes app or ui"),
    ({"app"}, {"ui"}, "app never includes ui"),
    ({"ui"}, {"gen", "runtime", "sanitize"}, "ui never includes gen, runtime or sanitize"),
    ({"runtime"}, {"gen", "import"}, "runtime never includes gen or import"),
    ({"gen"}, {"sanitize", "runtime"}, "gen never includes sanitize or runtime"),
    ({"platform"}, set(ALLOWED) - {"platform", "model"}, "platform includes only model records"),
]

GUI_MODULES = ("QtGui", "QtWidgets", "QtSvg", "QtSvgWidgets", "QtOpenGL", "QtOpenGLWidgets")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
OS_MACRO = re.compile(r"\bQ_OS_\w+|\b_WIN32\b")


def source_files(root, dirs=SOURCE_DIRS):
    for top in dirs:
        for base, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs[:] = sorted(d for d in subdirs if d not in ("corpus", "fixtures"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(base, name)
                    yield os.path.relpath(path, root), path


def numbered_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        yield from enumerate(f, start=1)


def check_format(root):
    files = [rel for rel, _ in source_files(root)]
    findings = []
    for start in range(0, len(files), 100):
        batch = files[start:start + 100]
        run = subprocess.run(["clang-format", "--dry-run", "--Werror", "--style=file", *batch],
                             cwd=root, capture_output=True, text=True)
        seen = set()
        for line in run.stderr.splitlines():
            m = re.match(r"^(.*?):(\d+):\d+: (?:error|warning): code should be clang-formatted", line)
            if m and (m[1], m[2]) not in seen:
                seen.add((m[1], m[2]))
                findings.append(f"{os.path.relpath(os.path.join(root, m[1]), root)}:{m[2]}: "
                                "not formatted as .clang-format says (run clang-format -i)")
        if run.returncode != 0 and not seen:
            findings.append(f"clang-format failed: {run.stderr.strip()}")
    return findings


def layer_of(rel):
    parts = rel.split(os.sep)
    if len(parts) > 2 and parts[0] in ("src", "tests") and parts[1] in ALLOWED:
        return parts[1]
    return None


def check_layers(root):
    findings = [f"src/layers.txt: {layer} may include {target}: {text}"
                for sources, targets, text in NEVER for layer in sorted(sources)
                for target in sorted(ALLOWED.get(layer, set()) & targets)]
    for rel, path in source_files(root, ("src", "tests")):
        layer = layer_of(rel)
        if layer is None:
            continue
        for number, line in numbered_lines(path):
            m = INCLUDE.match(line)
            if not m or m[1] != '"':
                continue
            target = m[2].split("/", 1)[0]
            if target not in ALLOWED or target == layer or target in ALLOWED[layer]:
                continue
            rule = next((text for sources, targets, text in NEVER
                         if layer in sources and target in targets),
                        f"{layer} includes only " + (", ".join(sorted(ALLOWED[layer])) or "itself"))
            findings.append(f"{rel}:{number}: {layer} includes {m[2]}: {rule}")
    return findings


SHARED_OS = os.path.join("src", "platform", "os", "shared") + os.sep


def check_os(root):
    findings = []
    for rel, path in source_files(root):
        shared = rel.startswith(SHARED_OS)
        if rel.startswith(os.path.join("src", "platform") + os.sep) and not shared:
            continue
        where = ("in src/platform/os/shared, which every system compiles alike: let os/posix and os/win "
                 "answer the difference" if shared else
                 "outside src/platform: put the operating-system difference behind a platform header")
        for number, line in numbered_lines(path):
            m = OS_MACRO.search(line)
            if m:
                findings.append(f"{rel}:{number}: {m[0]} {where}")
    return findings


def qt_header_dirs():
    """The include folders of Qt's Gui, Widgets and Svg modules, to recognise <QColor> and the like."""
    roots = []
    try:
        roots.append(subprocess.run(["qtpaths6", "--query", "QT_INSTALL_HEADERS"],
                                    capture_output=True, text=True).stdout.strip())
    except OSError:
        pass
    roots += glob.glob("/usr/include/*/qt6") + glob.glob("/usr/include/qt6")
    return [os.path.join(r, m) for r in roots if r for m in GUI_MODULES if os.path.isdir(os.path.join(r, m))]


def check_gui(root):
    dirs = qt_header_dirs()
    findings = []
    for rel, path in source_files(root, ("src",)):
        if rel.startswith(os.path.join("src", "ui") + os.sep):
            continue
        for number, line in numbered_lines(path):
            m = INCLUDE.match(line)
            if not m or m[1] != "<":
                continue
            header = m[2]
            module = header.split("/", 1)[0]
            if module in GUI_MODULES or ("/" not in header and header.startswith("Q")
                                         and any(os.path.isfile(os.path.join(d, header)) for d in dirs)):
                findings.append(f"{rel}:{number}: <{header}> is Qt Gui, Widgets or Svg: "
                                "only src/ui may include it")
    return findings


def check_private(root):
    findings = []
    for rel, path in source_files(root, ("src",)):
        folder = os.path.dirname(rel)
        for number, line in numbered_lines(path):
            m = INCLUDE.match(line)
            if not m or m[1] != '"' or not m[2].endswith("_p.h") or "/" not in m[2]:
                continue
            owner = os.path.join("src", os.path.dirname(m[2]))
            if owner != folder:
                findings.append(f"{rel}:{number}: includes {m[2]}, private to {owner}: "
                                "move what it needs into a public header")
    return findings


STRING_OR_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
DELETE = re.compile(r"\bdelete\s+([\w:>.-]+)\s*;")


def blanked(text):
    """The text with strings and comments replaced by spaces, line breaks kept."""
    return STRING_OR_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m[0]), text)


def call_arguments(text, start):
    """The top-level arguments of the call whose "(" is at `start`, with their offsets."""
    args, depth, begin = [], 0, start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append((begin, text[begin:i]))
                return args
        elif c == "," and depth == 1:
            args.append((begin, text[begin:i]))
            begin = i + 1
    return args


def check_slots(root):
    """A slot must not delete the sender or the context of its own connection: the
    toolkit still reads both while the signal's emission runs."""
    findings = []
    for rel, path in source_files(root):
        with open(path, encoding="utf-8") as f:
            text = blanked(f.read())
        for m in re.finditer(r"\bconnect\s*\(", text):
            args = call_arguments(text, m.end() - 1)
            if len(args) < 3 or "{" not in args[-1][1]:
                continue
            owners = {args[0][1].strip()} | ({args[2][1].strip()} if len(args) >= 4 else set())
            offset, body = args[-1]
            for d in DELETE.finditer(body):
                if d[1] in owners:
                    number = text.count("\n", 0, offset + d.start()) + 1
                    findings.append(f"{rel}:{number}: a slot deletes {d[1]}, the sender or context of its "
                                    "own connection: disconnect and deleteLater instead")
    return findings


# Opening a file, or copying or renaming one (which copies where it cannot
# rename): only the platform layer does that, on its bounded road. Checking
# for, and removing, an entry opens nothing.
FILE_ACCESS = re.compile(r"\b(?:QSaveFile|QLockFile|QSettings|QTemporaryFile|std::[io]?fstream|fopen|freopen)\b"
                         r"|\bQFile\b(?!::(?:exists|remove|encodeName|decodeName)\b)")
# The road, as src/model/datafolder.h and the README's Data section tell it.
FILE_ROAD = ("read with platform/regularfile.h, write with platform/replacefile.h, create with "
             "platform/newfile.h, remove or move with platform/direntry.h, set aside with "
             "platform/setaside.h; a settings file with platform/settingsfile.h")


def check_files(root):
    findings = []
    for rel, path in source_files(root, ("src",)):
        if rel.startswith(os.path.join("src", "platform") + os.sep):
            continue
        with open(path, encoding="utf-8") as f:
            text = blanked(f.read())
        for number, line in enumerate(text.splitlines(), start=1):
            m = None if INCLUDE.match(line) else FILE_ACCESS.search(line)
            if m:
                findings.append(f"{rel}:{number}: {m[0]} opens a file outside src/platform: {FILE_ROAD}")
    return findings


CHECKS = {"format": check_format, "layers": check_layers, "os": check_os, "gui": check_gui,
          "private": check_private, "slots": check_slots, "files": check_files}


def run_checks(root, names):
    failed = False
    for name in names:
        findings = CHECKS[name](root)
        for finding in findings:
            print(finding)
        print(f"== check {name}: " + (f"{len(findings)} finding(s)" if findings else "ok"))
        failed = failed or bool(findings)
    return 1 if failed else 0


# One planted violation per check: (check, file, content, the finding's start).
PLANTED = [
    ("format", "src/model/spacing.cpp", "int  spaced ( ) { return 1; }\n", "src/model/spacing.cpp:1:"),
    ("layers", "src/runtime/reach.cpp", '#include "runtime/reach.h"\n\n#include "gen/runplan.h"\n',
     "src/runtime/reach.cpp:3: runtime includes gen/runplan.h: runtime never includes gen or import"),
    ("layers", "src/model/upward.h", '#pragma once\n\n#include "app/appcontroller.h"\n',
     "src/model/upward.h:3: model includes app/appcontroller.h: nothing below app includes app or ui"),
    ("os", "tests/model/tst_branch.cpp", "int f() {\n#ifdef Q_OS_WIN\n  return 1;\n#endif\n  return 0;\n}\n",
     "tests/model/tst_branch.cpp:2: Q_OS_WIN outside src/platform"),
    ("os", "src/app/branch.cpp", "#if defined(_WIN32)\n#endif\n", "src/app/branch.cpp:1: _WIN32 outside"),
    ("os", "src/platform/os/shared/walk.cpp", "#ifdef _WIN32\nint windows();\n#endif\n",
     "src/platform/os/shared/walk.cpp:1: _WIN32 in src/platform/os/shared"),
    ("gui", "src/app/paint.cpp", "#include <QtGui/QColor>\n", "src/app/paint.cpp:1: <QtGui/QColor>"),
    ("gui", "src/model/window.h", "#pragma once\n\n#include <QString>\n#include <QWidget>\n",
     "src/model/window.h:4: <QWidget>"),
    ("private", "src/runtime/peek.cpp", '#include "runtime/peek.h"\n\n#include "sanitize/guards_p.h"\n',
     "src/runtime/peek.cpp:3: includes sanitize/guards_p.h, private to src/sanitize"),
    ("private", "src/ui/update/peek.cpp", '#include "ui/pages/pageparts_p.h"\n',
     "src/ui/update/peek.cpp:1: includes ui/pages/pageparts_p.h, private to src/ui/pages"),
    ("slots", "src/ui/restore.cpp",
     "void f(QScrollBar* bar, QObject* page) {\n  auto* once = new QObject(page);\n"
     "  connect(bar, &QScrollBar::rangeChanged, once, [bar, once](int, int max) {\n"
     "    bar->setValue(max);\n    delete once;\n  });\n}\n",
     "src/ui/restore.cpp:5: a slot deletes once"),
    ("slots", "src/app/reply.cpp",
     "void f(QNetworkReply* reply) {\n  connect(reply, &QNetworkReply::finished, [reply] { delete reply; });\n}\n",
     "src/app/reply.cpp:2: a slot deletes reply"),
    ("files", "src/ui/shell/write.cpp",
     '#include <QFile>\n\nvoid f() {\n  QFile file(u"instance.pipe"_s);\n  file.open(QIODevice::WriteOnly);\n}\n',
     "src/ui/shell/write.cpp:4: QFile opens a file outside src/platform"),
    ("files", "src/app/marker.cpp", "bool f(const QString& a, const QString& b) {\n  return QFile::copy(a, b);\n}\n",
     "src/app/marker.cpp:2: QFile opens a file outside src/platform"),
    ("files", "src/update/stream.cpp", "#include <fstream>\nstd::ofstream out(\"x\");\n",
     "src/update/stream.cpp:2: std::ofstream opens a file outside src/platform"),
]
CLEAN = {
    "src/model/clean.cpp": "int clean() {\n  return 1;\n}\n",
    "src/platform/os/pick.cpp": "#ifdef _WIN32\nint windows();\n#endif\n",
    "src/ui/paint.cpp": '#include <QtGui/QColor>\n\n#include "app/appcontroller.h"\n',
    "src/runtime/ok.cpp": '#include "platform/os/process.h"\n#include "sanitize/sanitize.h"\n',
    "src/ui/pages/own.cpp": '#include "ui/pages/pageparts_p.h"\n',
    "src/platform/io.cpp": "#include <QSaveFile>\nQSaveFile file(path);\n",
    "src/app/entries.cpp": "// QFile file(path) is not opened here\n"
                           "bool f(const QString& p) {\n  return QFile::exists(p) && QFile::remove(p);\n}\n",
    "tests/sanitize/tst_inside.cpp": '#include "sanitize/guards_p.h"\n',
    "src/ui/later.cpp": "void f(QObject* a, QObject* b) {\n  connect(a, &A::done, this, [b] { delete b; });\n"
                        "  connect(a, &A::done, a, [a] { a->deleteLater(); });\n}\n",
}


def self_test(source_root):
    def write(tree, rel, content):
        path = os.path.join(tree, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)

    failures = []
    with tempfile.TemporaryDirectory() as tree:
        shutil.copy(os.path.join(source_root, ".clang-format"), tree)
        for rel, content in CLEAN.items():
            write(tree, rel, content)
        for name, check in CHECKS.items():
            if check(tree):
                failures.append(f"check {name} reports the clean tree: {check(tree)}")
        for name, rel, content, expected in PLANTED:
            write(tree, rel, content)
            findings = CHECKS[name](tree)
            if not any(f.startswith(expected) for f in findings):
                failures.append(f"check {name} misses {rel}: expected '{expected}', got {findings}")
            else:
                print(f"== check {name} finds the planted {rel}: "
                      + next(f for f in findings if f.startswith(expected)))
            os.remove(os.path.join(tree, rel))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=here)
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("checks", nargs="*", metavar="CHECK", help=", ".join(CHECKS))
    args = parser.parse_args()
    unknown = [c for c in args.checks if c not in CHECKS]
    if unknown:
        parser.error("unknown check: " + ", ".join(unknown))
    if args.self_test:
        return self_test(here)
    return run_checks(args.root, args.checks or list(CHECKS))


if __name__ == "__main__":
    sys.exit(main())
