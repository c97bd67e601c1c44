#!/usr/bin/env python3
"""Puts back, one at a time, each fault the change-log synchroniser once had (or could have), rebuilds
the two test programs of the synchroniser and runs its suites on the seeds CI runs: every fault must
fail a test. Prints a table of the faults and the test (and seed) that caught each.

Usage: scripts/mutate-sync.py [--build DIR] [--all] [NAME ...]
  --build DIR  the configured build folder (default: build)
  --all        run every suite and seed for each fault, not only until the first failure
  NAME ...     only the faults whose names contain one of these words

Slow (a rebuild and up to a whole walk for each fault): not part of CI. Each fault is a list of
(file, text as it is, text with the fault) replacements, applied to the working tree and reverted
(also when interrupted); the build folder is brought back to the sources at the end. A fault whose
text is no longer in the sources is reported as not applied: the code moved on and its entry here
must follow it.
"""

import argparse
import os
import re
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SYNC = "app/Api/sync_cache.cpp"
LOADER = "app/shared/list/record_list_loader.cpp"

# name, [(file, old, new), ...]
FAULTS = [
    # The last round's faults.
    ("Date not less the wait", [(SYNC, "date.addMSecs(-wait)", "date")]),
    ("owed pages stored after the cursor", [
        (SYNC, 'constexpr const char* owedKey = "sync_refused_pages";',
         'constexpr const char* owedKey = "sync_refused_pages";\nQStringList lateOwed;'),
        (SYNC, "        const QStringList none;\n        co_await changeOwed(asked.refused, none, work);",
         "        lateOwed = asked.refused;"),
        (SYNC, "        co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);\n    co_return std::nullopt;\n}",
         "        co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);\n"
         "    co_await changeOwed(std::exchange(lateOwed, {}), QStringList(), work);\n    co_return std::nullopt;\n}"),
        (SYNC, "                co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);\n        // else an outage",
         "                co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);\n"
         "        co_await changeOwed(std::exchange(lateOwed, {}), QStringList(), work);\n        // else an outage"),
    ]),
    ("turn alone not counted down by runs answered with nothing", [
        (SYNC, "            if (bad.size() >= 2 && known.aloneWait > 0)\n                --known.aloneWait;\n", ""),
    ]),
    ("Date itself, not a second before", [(SYNC, "check.serverSent.addSecs(-1)", "check.serverSent")]),
    ("Date read as local time", [(SYNC, "            date.setTimeZone(QTimeZone::utc());\n", "            (void)0;\n")]),
    ("unappliable reply with a refetch outage moves the cursor", [
        (SYNC, "        if (stored && check.answered)\n", "        if (check.answered)\n"),
    ]),
    ("changes touching no registered page skip the owed pages", [
        (SYNC, "const bool refetching = !pages.empty() || !owedPages().isEmpty();", "const bool refetching = !pages.empty();"),
    ]),
    ("sign-out during the check does not stop the run", [
        (SYNC, "    if (work.ended())\n        co_return std::nullopt; // signed out meanwhile: nothing of this run is stored\n", ""),
    ]),
    ("loadMore leaves out rows without an id", [
        (LOADER, "if (!id || id->is_null() || model_->rowOfKey(json::textOf(*id)) < 0)",
         "if (id && !id->is_null() && model_->rowOfKey(json::textOf(*id)) < 0)"),
    ]),
    # The round before's (a) to (g).
    ("deletion shift over the given pages only", [
        (SYNC, "    const boost::json::array targets = co_await withRegistry(std::move(modules));",
         "    const boost::json::array given = modules;\n    const boost::json::array targets = co_await withRegistry(std::move(modules));"),
        (SYNC, "shiftedPages(targets)", "shiftedPages(given)"),
    ]),
    ("page asked alone never advancing", [(SYNC, "        known.lastAlone = key;\n", "")]),
    ("refused page dropped from the registry", [
        (SYNC, "        const QStringList none;\n        co_await changeOwed(asked.refused, none, work);",
         "        const QStringList none;\n        co_await changeOwed(asked.refused, none, work);\n"
         "        auto registry = co_await HiveService::readData(listModules);\n"
         "        boost::json::array kept;\n"
         "        for (const auto& module : registry ? registry->as_array() : boost::json::array())\n"
         "            if (!asked.refused.contains(dataKeyOf(module)))\n"
         "                kept.push_back(module);\n"
         "        co_await HiveService::writeData(listModules, std::move(kept), work);"),
    ]),
    ("changes applied to the given pages only", [
        (SYNC, "    const boost::json::array targets = co_await withRegistry(std::move(modules));",
         "    const boost::json::array targets = std::move(modules);"),
    ]),
    ("page answered alone left owed", [
        (SYNC, "            const QStringList left{key};\n            co_await changeOwed(none, left, work);\n",
         "            const QStringList left{key};\n"),
    ]),
    ("run's time from the local clock", [
        (SYNC, "    if (isReadableTime(replyTime))\n        return replyTime;\n",
         "    if (isReadableTime(replyTime))\n        return replyTime;\n"
         "    return boost::json::value(Clock::nowUtc().toString(Qt::ISODateWithMs).toStdString());\n"),
    ]),
    ("sign-out keeping owed pages", [
        (SYNC, "QStringList owedPages()\n{\n    QStringList pages;\n",
         "QStringList keptOwed;\nQStringList owedPages()\n{\n    if (!HiveService::shared(owedKey))\n        return keptOwed;\n"
         "    QStringList pages;\n"),
        (SYNC, "    co_await HiveService::writeData(owedKey, std::move(list), work);",
         "    keptOwed = pages;\n    co_await HiveService::writeData(owedKey, std::move(list), work);"),
    ]),
    # The eight before them.
    ("has_changes not a boolean stops the run", [
        (SYNC, "    if (!prepared.status) {\n",
         "    if (!prepared.status) {\n        if (check.answered && !readable)\n"
         "            co_return QString::fromUtf8(\"The change log reply has no boolean \\\"has_changes\\\"\");\n"),
    ]),
    ("a gateway's page split page by page", [
        (SYNC, "    if (!pages.refused) {\n        out.failed = true;\n        co_return out;\n    }\n", ""),
    ]),
    # Left out: "the owed pages' write naming only the changed rows" is no fault any more, as every
    # write names each row that differs from its cached copy, whatever ids it is given.
    ("cursor held on an unappliable reply", [
        (SYNC, "        if (stored && check.answered)\n", "        if (stored && check.answered && !unapplied)\n"),
    ]),
    ("a run with changes applying nothing", [
        (SYNC, "    if (!prepared.deletedEventModels.empty() &&\n", "    if (false &&\n"),
        (SYNC, "const bool refetching = !pages.empty() || !owedPages().isEmpty();", "const bool refetching = false;"),
    ]),
    ("refused set never split again after a split answered nothing", [
        (SYNC, "after.splitWait = out.stored.isEmpty() && after.shortWait ? refusedRunsBeforeSplit - 1 : refusedRunsBeforeSplit;",
         "after.splitWait = out.stored.isEmpty() ? 1000000 : refusedRunsBeforeSplit;"),
    ]),
    ("a non-date last_sync_time kept", [
        (SYNC, "    if (isReadableTime(replyTime))\n        return replyTime;\n", "    if (replyTime.is_string())\n        return replyTime;\n"),
    ]),
    ("deletion shift without its refetch", [
        (SYNC, "    if (!prepared.deletedEventModels.empty())\n        for (auto& page : shiftedPages(targets)) {",
         "    if (false)\n        for (auto& page : shiftedPages(targets)) {"),
    ]),
    # Found by the walk of the last round and mended then.
    ("owed pages in memory only", [
        (SYNC, "    int aloneWait = 0;\n", "    int aloneWait = 0;\n    QStringList owed;\n"),
        (SYNC, "QStringList owedPages()\n{\n    QStringList pages;\n",
         "Refusals& refusalsOf(const session::Work& work);\nQStringList owedPages()\n{\n"
         "    return refusalsOf(session::Work::now()).owed;\n    QStringList pages;\n"),
        (SYNC, "    co_await HiveService::writeData(owedKey, std::move(list), work);", "    refusalsOf(work).owed = pages;"),
    ]),
    ("unappliable reply refetching only its pages", [
        (SYNC, "        if (unapplied)\n            pages = co_await withRegistry(std::move(pages));\n", ""),
    ]),
    ("owed pages' turn sharing the split slot", [
        (SYNC, "bad.size() >= 2 && known.aloneWait == 0) {", "bad.size() >= 2 && known.splitWait == 0) {"),
        (SYNC, "        // One of them alone in place of the set, the next in turn; its write names no rows either.\n"
               "        known.aloneWait = refusedRunsBeforeSplit;",
         "        // One of them alone in place of the set, the next in turn; its write names no rows either.\n"
         "        known.splitWait = refusedRunsBeforeSplit;"),
    ]),
    ("a split that found everything refused always waiting two runs", [
        (SYNC, "after.splitWait = out.stored.isEmpty() && after.shortWait ? refusedRunsBeforeSplit - 1 : refusedRunsBeforeSplit;",
         "after.splitWait = refusedRunsBeforeSplit;"),
    ]),
    ("loadMore replacing a row an earlier page shows", [
        (LOADER, "if (!id || id->is_null() || model_->rowOfKey(json::textOf(*id)) < 0)", "if (true)"),
    ]),
]

TARGETS = ["tests_api_cache", "tests_list_pattern"]
TIMEOUT = 600


def fixed_seeds():
    """The walk's fixed seeds, as the suite lists them."""
    text = (ROOT / "tests/shared/tst_sync_model.cpp").read_text()
    match = re.search(r"for \(const quint32 found : \{([^}]*)\}\)", text)
    return [int(seed.strip().rstrip("u")) for seed in match.group(1).split(",")]


def functions(program, suite):
    out = subprocess.run([program, suite, "-functions"], capture_output=True, text=True, env=test_env(None)).stdout
    return [line.strip().rstrip("()") for line in out.splitlines() if line.strip().endswith("()")]


def test_env(seed):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUENRIDGE_TEST_MODE="1")
    if seed is not None:
        env["QUENRIDGE_SYNC_SEED"] = str(seed)
    return env


def stages(build):
    """The runs of the sync suites in stages, cheapest first; the runs of a stage go side by side:
    [(label, command), ...]."""
    api = str(build / "tests/tests_api_cache")
    lists = str(build / "tests/tests_list_pattern")
    cases = [f for f in functions(lists, "tst_sync_model") if f != "walkFollowsTheServer"]
    yield [("tst_sync_cache", [api, "tst_sync_cache"]), ("tst_sync_model cases", [lists, "tst_sync_model"] + cases)]
    yield [(f"tst_sync_model walk seed {seed}", [lists, "tst_sync_model", f"walkFollowsTheServer:seed {seed}"]) for seed in fixed_seeds()]


def failures(runs):
    """The failing test functions of each run ("label: Class::function(row), ..."), the runs side by side."""
    started = [(label, subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                                        env=test_env(None))) for label, command in runs]
    out = []
    for label, process in started:
        try:
            stdout, _ = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            out.append(f"{label}: timed out")
            continue
        failed = sorted({m.group(1) for m in re.finditer(r"^FAIL!  : (\S+?\(.*?\))", stdout, re.M)})
        if process.returncode != 0 and not failed:
            failed = [f"exit {process.returncode}"]
        if failed:
            out.append(f"{label}: {', '.join(failed)}")
    return out


def build(folder):
    done = subprocess.run(["cmake", "--build", str(folder), "-j6", "--target", *TARGETS], capture_output=True, text=True)
    return done.returncode == 0, done.stdout[-2000:]


def apply(edits):
    """Applies the edits; the original texts to restore, or the reason they do not apply."""
    originals = {}
    for file, old, new in edits:
        path = ROOT / file
        text = originals.get(file) or path.read_text()
        originals.setdefault(file, text)
        current = path.read_text()
        if current.count(old) != 1:
            for restored, content in originals.items():
                (ROOT / restored).write_text(content)
            return None, f"{file}: the text to change is found {current.count(old)} times"
        path.write_text(current.replace(old, new))
    return originals, None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    folder = (ROOT / args.build).resolve()
    chosen = [f for f in FAULTS if not args.names or any(n.lower() in f[0].lower() for n in args.names)]

    ok, log = build(folder)
    if not ok:
        sys.exit("the sources as they are do not build:\n" + log)
    table = []
    try:
        for name, edits in chosen:
            started = time.time()
            originals, problem = apply(edits)
            caught = []
            if originals is None:
                table.append((name, "NOT APPLIED: " + problem))
                print(f"{name}: {problem}", flush=True)
                continue
            try:
                ok, log = build(folder)
                if not ok:
                    caught = ["does not build"]
                    print(log, file=sys.stderr)
                else:
                    for runs in stages(folder):
                        caught += failures(runs)
                        if caught and not args.all:
                            break
            finally:
                for file, content in originals.items():
                    (ROOT / file).write_text(content)
            verdict = "; ".join(caught) if caught and caught != ["does not build"] else ("NOT CAUGHT" if not caught else "DOES NOT BUILD")
            table.append((name, verdict))
            print(f"{name} ({time.time() - started:.0f} s): {verdict}", flush=True)
    finally:
        build(folder)

    print("\n| fault | caught by |\n|---|---|")
    for name, verdict in table:
        print(f"| {name} | {verdict} |")
    missed = [name for name, verdict in table if verdict.startswith(("NOT", "DOES"))]
    if missed:
        print(f"\n{len(missed)} fault(s) not caught: {', '.join(missed)}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
