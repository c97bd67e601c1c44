#!/usr/bin/env python3
"""Puts back, one at a time, each fault the chat requests once had when their connection ended, rebuilds
the chat room's test program and walks the chat requests (tst_chat_walk) on the seeds CI runs: every
fault must fail the walk on at least one of them. Prints a table of the faults and the seeds that caught
each.

Usage: scripts/mutate-chat.py [--build DIR] [--seeds FROM-TO] [--all] [NAME ...]
  --build DIR      the configured build folder (default: build)
  --seeds FROM-TO  walk these seeds instead of CI's (to look for a seed that catches a fault)
  --all            walk every seed for each fault, not only until the first failure
  NAME ...         only the faults whose names contain one of these words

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
SCREEN = "app/modules/chatV2/chat_screen.cpp"
COMPOSER = "app/modules/chatV2/chat_composer.cpp"
WALK = "tests/modules/chat/tst_chat_walk.cpp"

# name, [(file, old, new), ...]
FAULTS = [
    ("a send lost or unsent with its connection is only marked", [
        (SCREEN,
         "    if (end == ChatRequestEnd::Unsent) {\n"
         "        sendNotSent(number, QStringLiteral(\"Failed to send message\"), true); // the server never had it\n"
         "        return;\n"
         "    }\n"
         "    if (end == ChatRequestEnd::Lost) {\n",
         "    if (end == ChatRequestEnd::Unsent || end == ChatRequestEnd::Lost) {\n"
         "        send->lost = true;\n"
         "        return;\n"
         "    }\n"
         "    if (end == ChatRequestEnd::Lost) {\n"),
        (SCREEN, "void ChatScreen::giveBackUnstoredSends()\n{\n", "void ChatScreen::giveBackUnstoredSends()\n{\n    if (true)\n        return;\n"),
    ]),
    ("a deletion lost with its connection left to the catch-up", [
        (SCREEN,
         "        deletionSettled(removed, listGeneration, false); // the server never had it\n    } else {\n",
         "        deletionSettled(removed, listGeneration, false); // the server never had it\n"
         "    } else if (end == ChatRequestEnd::Lost) {\n        return;\n    } else {\n"),
        (SCREEN,
         "        if (!self)\n            return;\n"
         "        const auto* data = end == ChatRequestEnd::Answered && answer ? answer->if_contains(\"data\") : nullptr;\n"
         "        if (!data || !data->is_array()) {\n            // Nothing sure",
         "        if (!self || end == ChatRequestEnd::Lost)\n            return;\n"
         "        const auto* data = end == ChatRequestEnd::Answered && answer ? answer->if_contains(\"data\") : nullptr;\n"
         "        if (!data || !data->is_array()) {\n            // Nothing sure"),
    ]),
    ("members lost or unsent with their connection come to nothing", [
        (SCREEN,
         "        if (end == ChatRequestEnd::Lost || end == ChatRequestEnd::Unsent) {\n"
         "            self->membersAgain_ = true; // asked again once the next connection is registered\n"
         "            return;\n"
         "        }\n", ""),
    ]),
    ("a send's wait timed from the tap", [
        (COMPOSER, "    const quint64 number = ++lastSend_;\n    currentSend_ = number;\n",
         "    const quint64 number = ++lastSend_;\n    currentSend_ = number;\n"
         "    QTimer::singleShot(timings_.sendTimeout, this, [this, number] { sendTimedOut(number); });\n"),
    ]),
    ("a page that adds nothing is never asked again", [
        (SCREEN, "if (pagingHeldAt_ && scrollIntent_ <= *pagingHeldAt_)", "if (pagingHeldAt_)"),
    ]),
]

TARGET = "tests_chat_room"
TIMEOUT = 600


def ci_seeds():
    """The walk's fixed seeds, as the suite lists them."""
    text = (ROOT / WALK).read_text()
    match = re.search(r"QList<quint32> seeds\{([^}]*)\}", text)
    return [int(seed.strip().rstrip("u")) for seed in match.group(1).split(",")]


def walk(build, seeds, everything):
    """The seeds whose walk failed (the walks side by side, eight at a time)."""
    program = str(build / "tests" / TARGET)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUENRIDGE_TEST_MODE="1")
    caught = []
    for at in range(0, len(seeds), 8):
        batch = seeds[at:at + 8]
        started = [(seed, subprocess.Popen([program, "tst_chat_walk", f"walk:seed {seed}"], stdout=subprocess.PIPE,
                                           stderr=subprocess.STDOUT, text=True, errors="replace",
                                           env=dict(env, CHAT_WALK_SEEDS=f"{seed}-{seed}"))) for seed in batch]
        for seed, process in started:
            try:
                stdout, _ = process.communicate(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                caught.append(f"{seed} (timed out)")
                continue
            if process.returncode != 0:
                why = re.search(r"^FAIL!  : \S+\(seed \d+\) (?:'problems.isEmpty\(\)' returned FALSE. \(seed \d+: )?(.*)$", stdout, re.M)
                caught.append(f"{seed} ({why.group(1).rstrip(')')[:100] if why else 'exit %d' % process.returncode})")
        if caught and not everything:
            break
    return caught


def build(folder):
    done = subprocess.run(["cmake", "--build", str(folder), "-j6", "--target", TARGET], capture_output=True, text=True)
    return done.returncode == 0, done.stdout[-2000:]


def apply(edits):
    """Applies the edits; the original texts to restore, or the reason they do not apply."""
    originals = {}
    for file, old, new in edits:
        path = ROOT / file
        originals.setdefault(file, path.read_text())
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
    parser.add_argument("--seeds")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    folder = (ROOT / args.build).resolve()
    seeds = ci_seeds()
    if args.seeds:
        low, high = (int(n) for n in args.seeds.split("-"))
        seeds = list(range(low, high + 1))
    chosen = [f for f in FAULTS if not args.names or any(n.lower() in f[0].lower() for n in args.names)]

    ok, log = build(folder)
    if not ok:
        sys.exit("the sources as they are do not build:\n" + log)
    table = []
    try:
        for name, edits in chosen:
            started = time.time()
            originals, problem = apply(edits)
            if originals is None:
                table.append((name, "NOT APPLIED: " + problem))
                print(f"{name}: {problem}", flush=True)
                continue
            try:
                ok, log = build(folder)
                if not ok:
                    print(log, file=sys.stderr)
                    verdict = "DOES NOT BUILD"
                else:
                    caught = walk(folder, seeds, args.all)
                    verdict = "seed " + "; seed ".join(caught) if caught else "NOT CAUGHT"
            finally:
                for file, content in originals.items():
                    (ROOT / file).write_text(content)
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
