#!/usr/bin/env python3
"""Tests of the tests: applies hand-written faults (mutants) one at a time to a scratch copy of
the checkout, rebuilds incrementally, runs the suite, and tells which test caught each fault.

    scripts/mutate.py [options] LIST...        run the mutants of each list
    scripts/mutate.py --check LIST...          only check that every mutant applies to the sources

A list (tests/mutants/*.mutants) is plain text, one mutant a block:

    file host/PluginAbi.cpp                    the file the mutants below change (from the root)
    tests ^(PluginAbi|Host)                    the tests --quick runs for the mutants below
    mutant a read may end one byte past the file    what the fault means (starts a mutant)
    - bytes_.size() - offset < sizeof(T)       the exact text, found once in the file
    + bytes_.size() - offset + 1 < sizeof(T)   its replacement ("+" alone: the text removed)
    equivalent why no caller can tell          (optional) a mutant no test can catch

Several "-" (or "+") lines in a row make a text of several lines. "#" starts a comment line.

With --windows ABI (msvc32, msvc or mingw) the scratch copy is cross-built as scripts/windows.sh
builds that ABI, and the suite runs under Wine in that build's prefix: run scripts/windows.sh
ABI once first (it caches the dependencies and makes the prefix).

The work tree is never written: the checkout's files (tracked and new, as they are now) are
copied into the scratch folder (default build-mutate/), built there once, and the suite run
once to learn which tests pass. A mutant is caught when a test that passed fails (or times
out); escaped when none does; not built when the build fails (left out of the kill rate, as
are equivalent mutants). The tool's own checks (MutantLists, which fails whenever a listed text
is gone, and MutateTool) never run and never count as a catch. In full mode (no --quick, no
--tests) a mutant runs its list's subset first and the whole suite only when the subset catches
nothing: the verdict is the whole suite's, at the cost of the subset for most mutants. Each
run's mode is printed with its rates. Exit status: 0, or 1 when a list does not apply, a list's
kill rate is below --min-rate, or the unchanged build or suite fails.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET


# The tool's own tests: a mutant's text is gone from the scratch copy, so MutantLists fails
# for every mutant whatever the real tests do; neither is a test of the sources.
SELF_TESTS = ("MutantLists", "MutateTool")


class ListError(Exception):
    pass


class Mutant:
    def __init__(self, source, line, file, tests, meaning):
        self.source = source  # the list's file name
        self.line = line
        self.file = file
        self.tests = tests
        self.meaning = meaning
        self.find = None
        self.replace = None
        self.equivalent = None

    def where(self):
        return "%s:%d" % (self.source, self.line)


def parse_list(path):
    mutants = []
    current_file = None
    tests = None
    mutant = None
    last = None  # the kind of the previous line, so that "-"/"+" lines in a row join
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        kind = None
        if not line.strip() or line.lstrip().startswith("#"):
            last = None
            continue
        if line.startswith("file "):
            current_file = line[5:].strip()
        elif line.startswith("tests "):
            tests = line[6:].strip()
        elif line.startswith("mutant "):
            if current_file is None:
                raise ListError("%s:%d: a mutant before any 'file' line" % (path, number))
            mutant = Mutant(os.path.basename(path), number, current_file, tests, line[7:].strip())
            mutants.append(mutant)
        elif line.startswith("equivalent "):
            if mutant is None:
                raise ListError("%s:%d: 'equivalent' outside a mutant" % (path, number))
            mutant.equivalent = line[11:].strip()
        elif line == "-" or line.startswith("- ") or line == "+" or line.startswith("+ "):
            if mutant is None:
                raise ListError("%s:%d: a text outside a mutant" % (path, number))
            kind = line[0]
            text = line[2:]
            attr = "find" if kind == "-" else "replace"
            held = getattr(mutant, attr)
            if held is not None and last != kind:
                raise ListError("%s:%d: a second '%s' text in one mutant" % (path, number, kind))
            setattr(mutant, attr, text if held is None else held + "\n" + text)
        else:
            raise ListError("%s:%d: not understood: %s" % (path, number, line))
        last = kind
    for m in mutants:
        if not m.find:
            raise ListError("%s: mutant without a '-' text" % m.where())
        if m.replace is None:
            raise ListError("%s: mutant without a '+' line" % m.where())
        if m.find == m.replace:
            raise ListError("%s: the replacement is the text itself" % m.where())
    return mutants


def source_files(root):
    """The checkout's files as they are now: tracked and new ones (not ignored)."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             check=True, capture_output=True).stdout
        files = [f for f in out.decode("utf-8", "surrogateescape").split("\0") if f]
        return [f for f in files if os.path.isfile(os.path.join(root, f))]
    except (subprocess.CalledProcessError, FileNotFoundError):
        files = []
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames[:] = [d for d in dirnames if not d.startswith("build") and d != ".git"]
            for name in filenames:
                files.append(os.path.relpath(os.path.join(dirpath, name), root))
        return files


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def sync(root, copy):
    """Makes copy hold root's files, touching only those that differ (so builds stay incremental)."""
    wanted = set(source_files(root))
    for rel in wanted:
        src, dst = os.path.join(root, rel), os.path.join(copy, rel)
        data = read(src)
        if os.path.isfile(dst) and read(dst) == data:
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        write(dst, data)
        shutil.copymode(src, dst)
    for dirpath, _, filenames in os.walk(copy):
        for name in filenames:
            rel = os.path.relpath(os.path.join(dirpath, name), copy)
            if rel not in wanted:
                os.remove(os.path.join(dirpath, name))


def run(cmd, log, timeout=None, cwd=None):
    with open(log, "wb") as out:
        try:
            return subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout, cwd=cwd).returncode
        except subprocess.TimeoutExpired:
            return -1


class Suite:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.src = os.path.join(scratch, "src")
        self.build = os.path.join(scratch, "build")

    def configure(self):
        os.makedirs(self.build, exist_ok=True)
        # Cases are listed when CTest runs: a mutant that makes a program fail as it lists them
        # (a leak at exit under the sanitizers) is caught by that program's tests, not "not built".
        cmd = ["cmake", "-S", self.src, "-B", self.build, "-DZOR_TEST_DISCOVERY=PRE_TEST"]
        if not os.path.isfile(os.path.join(self.build, "CMakeCache.txt")):  # the first time only
            cmd += self.cross_args() + self.args.cmake_arg
            if shutil.which("ccache") and not any("LAUNCHER" in a for a in self.args.cmake_arg):
                cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        return run(cmd, os.path.join(self.scratch, "configure.log")) == 0

    def cross_args(self):
        """The cross build of --windows: its toolchain, dependencies and emulator."""
        abi = self.args.windows
        if not abi:
            return []
        root = self.args.root_dir
        deps = subprocess.run([os.path.join(root, "scripts", "windows-deps.sh"), abi], check=True,
                              capture_output=True, text=True).stdout.strip()
        toolchain = {"msvc32": "clang-cl-x86.cmake", "msvc": "clang-cl-x86_64.cmake",
                     "mingw": "mingw-w64-x86_64.cmake"}[abi]
        folder = {"msvc32": "build-windows-msvc32", "msvc": "build-windows-msvc", "mingw": "build-windows"}[abi]
        prefix = os.path.join(root, folder, "wine-prefix")
        if not os.path.isdir(prefix):
            raise SystemExit("mutate: no Wine prefix in %s: run scripts/windows.sh %s first" % (prefix, abi))
        runner = os.path.join(self.scratch, "wine-run")
        with open(runner, "w") as f:
            f.write('#!/usr/bin/env bash\nexport WINEPREFIX="%s" WINEARCH=%s WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="\n'
                    'exec wine "$@"\n' % (prefix, "win32" if abi == "msvc32" else "win64"))
        os.chmod(runner, 0o755)
        os.environ["QRN_WINDOWS_DEPS"] = deps
        # The configuration of the build's preset: Microsoft's ABI the shipped one (Release).
        build_type = "RelWithDebInfo" if abi == "mingw" else "Release"
        args = ["-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(self.src, "cmake", toolchain), "-DQRN_WINDOWS_DEPS=" + deps,
                "-DCMAKE_CROSSCOMPILING_EMULATOR=" + runner, "-DCMAKE_BUILD_TYPE=" + build_type]
        if abi != "mingw":
            args.append("-DQRN_MSVC_SYSROOT=" + os.path.join(deps, "sysroot"))
        return args

    def compile(self):
        return run(["cmake", "--build", self.build, "-j", str(self.args.jobs)],
                   os.path.join(self.scratch, "build.log"), timeout=self.args.build_timeout) == 0

    def test(self, subset):
        """Every test run, by name: True when it passed."""
        junit = os.path.join(self.scratch, "results.xml")
        if os.path.exists(junit):
            os.remove(junit)
        cmd = ["ctest", "--test-dir", self.build, "-j", str(self.args.jobs), "--timeout", str(self.args.test_timeout),
               "--output-junit", junit, "-E", "^(%s)$" % "|".join(SELF_TESTS)]
        if subset:
            cmd += ["-R", subset]
        run(cmd, os.path.join(self.scratch, "ctest.log"), timeout=self.args.suite_timeout)
        results = {}
        if not os.path.exists(junit):
            return results
        for case in ET.parse(junit).getroot().iter("testcase"):
            if case.get("name") in SELF_TESTS:
                continue
            failed = case.get("status") == "fail" or case.find("failure") is not None or case.find("error") is not None
            results[case.get("name")] = not failed
        return results


def check_applies(root, mutants):
    problems = []
    for m in mutants:
        path = os.path.join(root, m.file)
        if not os.path.isfile(path):
            problems.append("%s: no file %s" % (m.where(), m.file))
            continue
        text = read(path).decode("utf-8", "surrogateescape")
        count = text.count(m.find)
        if count != 1:
            problems.append("%s: the text is found %d times in %s (once is needed): %s" %
                            (m.where(), count, m.file, m.find.split("\n")[0].strip()))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("lists", nargs="+", help="mutant lists")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the checkout (default: this script's)")
    parser.add_argument("--scratch", help="the scratch folder (default: ROOT/build-mutate)")
    parser.add_argument("--check", action="store_true", help="only check that every mutant applies")
    parser.add_argument("--tests", help="run only the tests whose name matches (ctest -R)")
    parser.add_argument("--quick", action="store_true", help="run each mutant's own subset (its list's 'tests' line)")
    parser.add_argument("--only", help="run only these mutants, by their line in the list (12,40)")
    parser.add_argument("--min-rate", type=float, default=0, help="fail when a list's kill rate is below (percent)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--cmake-arg", action="append", default=[], help="an option for the scratch build's cmake")
    parser.add_argument("--windows", choices=["msvc32", "msvc", "mingw"], help="cross-build for Windows, run under Wine")
    parser.add_argument("--test-timeout", type=int, default=120, help="seconds a test may take")
    parser.add_argument("--build-timeout", type=int, default=1800)
    parser.add_argument("--suite-timeout", type=int, default=3600)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    args.root_dir = root

    lists = []
    try:
        for path in args.lists:
            lists.append((path, parse_list(path)))
    except (ListError, OSError) as e:
        print("mutate: %s" % e, file=sys.stderr)
        return 1

    problems = [p for _, mutants in lists for p in check_applies(root, mutants)]
    for p in problems:
        print("mutate: %s" % p, file=sys.stderr)
    if args.check:
        total = sum(len(m) for _, m in lists)
        if not problems:
            print("%d mutants in %d list(s), each applies once" % (total, len(lists)))
        return 1 if problems else 0
    if problems:
        return 1

    only = set(int(n) for n in args.only.split(",")) if args.only else None
    scratch = os.path.abspath(args.scratch or os.path.join(root, "build-mutate" + ("-" + args.windows if args.windows else "")))
    suite = Suite(args, scratch)
    os.makedirs(suite.src, exist_ok=True)
    sync(root, suite.src)
    print("scratch copy: %s; building it unchanged" % scratch, flush=True)
    if not suite.configure() or not suite.compile():
        print("mutate: the unchanged copy does not build (see %s)" % scratch, file=sys.stderr)
        return 1

    def subset(m):
        if args.tests:
            return args.tests
        return m.tests if args.quick else None

    full = not args.quick and not args.tests
    mode = "full" if full else ("tests " + args.tests if args.tests else "quick")

    baselines = {}

    def baseline(pattern):
        if pattern not in baselines:
            results = suite.test(pattern)
            passing = {name for name, ok in results.items() if ok}
            if not results:
                print("mutate: no test ran%s" % (" for " + pattern if pattern else ""), file=sys.stderr)
            elif len(passing) < len(results):
                print("note: %d test(s) fail unchanged and count for nothing: %s" %
                      (len(results) - len(passing), ", ".join(sorted(set(results) - passing))), flush=True)
            baselines[pattern] = passing
        return baselines[pattern]

    status = 0
    summary = []
    for path, mutants in lists:
        name = os.path.basename(path)
        counts = {"caught": 0, "escaped": 0, "not built": 0, "equivalent": 0}
        print("== %s: %d mutants" % (name, len(mutants)), flush=True)
        for m in mutants:
            if only is not None and m.line not in only:
                continue
            passing = baseline(subset(m))
            own_passing = baseline(m.tests) if full and m.tests else set()
            target = os.path.join(suite.src, m.file)
            original = read(target)
            text = original.decode("utf-8", "surrogateescape")
            mutated = text.replace(m.find, m.replace, 1).encode("utf-8", "surrogateescape")
            started = time.time()
            try:
                write(target, mutated)
                if not suite.compile():
                    # Kept: a mutant the compiler refuses should be rewritten, and its log says why.
                    kept = os.path.join(suite.scratch, "not-built-%s-%d.log" % (name, m.line))
                    shutil.copyfile(os.path.join(suite.scratch, "build.log"), kept)
                    verdict, detail = "not built", "(log: %s)" % kept
                else:
                    failing = []
                    if full and m.tests:
                        # What the list's own tests catch, the whole suite catches too.
                        own = suite.test(m.tests)
                        failing = sorted(t for t in own_passing if not own.get(t, False))
                    if not failing:
                        results = suite.test(subset(m))
                        failing = sorted(t for t in passing if not results.get(t, False))
                    if failing:
                        verdict = "caught"
                        detail = "by " + ", ".join(failing[:3]) + (" and %d more" % (len(failing) - 3) if len(failing) > 3 else "")
                    else:
                        verdict, detail = "escaped", ""
            finally:
                write(target, original)
            shown = verdict
            if m.equivalent and verdict == "escaped":
                verdict = shown = "equivalent"
                detail = m.equivalent
            elif m.equivalent:
                shown = verdict + " (listed as equivalent)"
            counts[verdict] += 1
            print("%-34s %s %s (%s, %.0f s)%s" % (m.where(), shown.upper() if verdict == "escaped" else shown,
                                                  detail, m.meaning, time.time() - started,
                                                  "" if verdict != "escaped" else "  <- " + m.file),
                  flush=True)
        judged = counts["caught"] + counts["escaped"]
        rate = 100.0 * counts["caught"] / judged if judged else 100.0
        line = ("%s: %d caught, %d escaped, %d equivalent, %d not built: kill rate %.0f%% (%d of %d), %s mode" %
                (name, counts["caught"], counts["escaped"], counts["equivalent"], counts["not built"], rate,
                 counts["caught"], judged, mode))
        summary.append(line)
        if rate < args.min_rate:
            status = 1
    # Leave the scratch build as the sources are (the last mutant's objects rebuilt).
    suite.compile()
    print("\n".join(["== kill rates"] + summary))
    return status


if __name__ == "__main__":
    sys.exit(main())
