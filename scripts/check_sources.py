#!/usr/bin/env python3
"""Checks that the documents and the layers hold, run by CTest (label `docs`) and by hand.

    check_sources.py table [--write]   the table of sources of docs/ARCHITECTURE.md against each
                                       file's first comment; --write puts the regenerated table in
    check_sources.py layers            no include runs upwards, and the plain layers include no
                                       header of the system or of a toolkit
    check_sources.py format [FILE...]  every C++ source (or the ones named) in the form
                                       .clang-format gives it
    ... --root DIR                     the same for the checkout at DIR

Each check prints what is wrong, one line per fault, and exits 1 when there is any.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
if len(sys.argv) > 2 and sys.argv[-2] == "--root":  # another checkout (the checks' own test)
    ROOT = pathlib.Path(sys.argv[-1]).resolve()
    sys.argv = sys.argv[:-2]
DOC = ROOT / "docs" / "ARCHITECTURE.md"
TABLE_HEADING = "## Where things are"
# Sources are what the programs are built from; tests, benchmarks and fuzz targets describe
# themselves beside the code they exercise.
NOT_SOURCES = ("tests/", "bench/", "fuzz/", "build/", "cmake/", "docs/", "examples/")
SOURCE_SUFFIXES = (".cpp", ".h", ".rc", ".inc")

# Which top folders a folder may include from. A folder reaches the platform only through the
# interfaces of platform/ itself; the backends are reached by apps/ alone.
PLAIN = {
    "text": {"text", "platform"},
    "project": {"project", "text", "platform"},
    "engine": {"engine", "project", "text", "platform"},
    "plot": {"plot", "engine", "project", "text", "platform"},
    "monitoring": {"monitoring", "engine", "plot", "project", "text", "platform"},
    "uncertainty": {"uncertainty", "engine", "plot", "project", "text", "platform"},
    "design": {"design", "engine", "project", "text", "platform"},
    "report": {"report", "design", "engine", "plot", "project", "text", "platform"},
    "shell": {"shell", "report", "design", "monitoring", "uncertainty", "engine", "plot",
              "project", "text", "platform"},
    "installer": {"installer", "text", "platform"},
}
# Inside the engine: core below io below control; the compression models beside the core.
ENGINE_ORDER = {"core": 0, "models": 0, "io": 1, "control": 2}
# Portable header-only libraries a plain layer may use: no system behind them.
PORTABLE_LIBRARIES = ("Eigen/", "unsupported/Eigen/", "boost/")
STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())


def tracked_files():
    out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                         cwd=ROOT, check=True, capture_output=True, text=True).stdout
    return sorted(p for p in out.splitlines() if (ROOT / p).is_file())


def sources():
    return [p for p in tracked_files()
            if p.endswith(SOURCE_SUFFIXES) and "/" in p and not p.startswith(NOT_SOURCES)]


def first_comment(path):
    """The text of a file's first comment after its "path - ", the lines joined."""
    lines = (ROOT / path).read_text(encoding="utf-8").splitlines()
    words = []
    for i, line in enumerate(lines):
        if not line.startswith("//"):
            break
        text = line[2:].strip()
        if i == 0:
            text = text.split(" - ", 1)[1] if " - " in text else ""
        elif not text:
            break
        words.append(text)
    return " ".join(words).strip()


def table_rows():
    rows = []
    for path in sources():
        folder, name = path.rsplit("/", 1)
        text = first_comment(path).replace("|", "\\|")
        rows.append(f"| `{folder}/` | `{name}` | {text} |")
    return rows


def check_table(write):
    doc = DOC.read_text(encoding="utf-8")
    at = doc.find(TABLE_HEADING)
    if at < 0:
        print(f"{DOC.relative_to(ROOT)}: no section '{TABLE_HEADING}'")
        return 1
    head, rest = doc[:at], doc[at:]
    lines = rest.split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("|---"))
    end = start + 1
    while end < len(lines) and lines[end].startswith("| "):
        end += 1
    wanted = table_rows()
    if write:
        lines[start + 1:end] = wanted
        DOC.write_text(head + "\n".join(lines), encoding="utf-8")
        return 0
    have = lines[start + 1:end]
    faults = 0
    for row in sorted(set(have) - set(wanted)):
        print(f"stale or wrong row: {row}")
        faults += 1
    for row in sorted(set(wanted) - set(have)):
        print(f"missing row: {row}")
        faults += 1
    for path in sources():
        if not first_comment(path):
            print(f"{path}: no first comment of the form '// {path} - what it holds'")
            faults += 1
    if faults:
        print("the table of sources in docs/ARCHITECTURE.md does not match the files: "
              "run scripts/check_sources.py table --write and read the diff")
    return 1 if faults else 0


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    parts = path.split("/")
    return parts[0], (parts[1] if parts[0] == "engine" and len(parts) > 2 else None)


def check_layers():
    faults = 0
    for path in sources():
        top, sub = layer_of(path)
        if top not in PLAIN:
            continue
        for number, line in enumerate((ROOT / path).read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, header = m.groups()
            where = f"{path}:{number}: #include {kind}{header}"
            if kind == "<":
                # The compiler's own intrinsics (the floating-point status of the engine) are no
                # system interface.
                intrinsics = header.endswith("intrin.h")
                if header not in STANDARD_HEADERS and not intrinsics and \
                        not header.startswith(PORTABLE_LIBRARIES):
                    print(f"{where}: a system or toolkit header in a plain layer")
                    faults += 1
                continue
            if "/" not in header:
                continue  # the generated version header
            target = header.split("/")[0]
            if target not in PLAIN[top]:
                print(f"{where}: {top}/ may not include from {target}/")
                faults += 1
            elif target == "platform" and header.count("/") > 1:
                print(f"{where}: a platform backend reached from {top}/")
                faults += 1
            elif top == "engine" and target == "engine":
                other = header.split("/")[1]
                if ENGINE_ORDER.get(other, 0) > ENGINE_ORDER.get(sub, 0):
                    print(f"{where}: engine/{sub} may not include from engine/{other}")
                    faults += 1
    return 1 if faults else 0


def check_format(only=()):
    files = [p for p in tracked_files() if p.endswith((".cpp", ".h")) and not p.startswith("build/")]
    if only:
        files = [p for p in files if p in only]
    faults = 0
    for path in files:
        result = subprocess.run(["clang-format", "--dry-run", "--Werror", path], cwd=ROOT,
                                capture_output=True, text=True)
        if result.returncode != 0:
            print(f"{path}: not in the form .clang-format gives (clang-format -i {path})")
            faults += 1
    return 1 if faults else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "table":
        return check_table("--write" in argv[2:])
    if argv[1:] == ["layers"]:
        return check_layers()
    if len(argv) >= 2 and argv[1] == "format":
        return check_format(tuple(argv[2:]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
