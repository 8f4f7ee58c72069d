#!/usr/bin/env bash
# The refresh report in a real browser, headless Chromium:
#  1. a sample installation with add-on scenery is made, and its add-on package "Coastal Field"
#     is taken out of the Documents folder;
#  2. the console program refreshes it; the package is put back and it refreshes again;
#  3. Chromium opens each report and dumps its DOM once the page's script has run;
#  4. the map's canvas must carry data-points equal to the database's lines, and data-draw-ms,
#     its drawing time, below a second; the first report must say there was no previous
#     database; the second's table "added" must list exactly the airports the package brought
#     (the lines of idents the first database did not hold), each with the package as its
#     source, and its sources the package with that many lines;
#  5. the second report opened at #selftest runs the page's own checks, and its DOM must show:
#     land outlines drawn; a click on an added airport's point opened its card, with the
#     altitude, runways (ends and lengths), ILS and COM frequencies of its database line; the
#     search found its ident; a click on its source's row zoomed in, so that fewer points are in
#     view; the wheel zoomed in and Fit showed every point again; two pointers moving apart
#     zoomed in, so that fewer points are in view; 50,000 points drawn at every zoom step, each
#     below a second (a bound against a broken loop, not a speed figure); the card's decoding of
#     a set of the database's lines (several runways, ILS, no COM, no runway, designated ends,
#     ILS headings below 0, the longest line, and every 40th line) gives, field by field, what
#     the program's own decoding of them (DECODER) prints;
#  6. the report opened at #airport=<ident> opens that airport's card.
# A screenshot of the top of the second report, its map zoomed to the airport the self-test
# clicked and that airport's card open, is kept.
#
# usage: run_report_test.sh --exe POSIX_EXE --generator MAKE_SAMPLE_SCENERY --decoder DECODER
#                           --work DIR [--shots DIR]
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
source "$scripts/lib.sh"
source "$(dirname "$0")/../support/keep_evidence.sh"

exe="" generator="" decoder="" work="" shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2 ;;
    --generator) generator=$2 ;;
    --decoder) decoder=$2 ;;
    --work) work=$2 ;;
    --shots) shots=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$exe" ] && [ -n "$generator" ] && [ -n "$decoder" ] && [ -n "$work" ] ||
  { echo "missing argument" >&2; exit 2; }

failed=""
fail() {
  echo "FAIL: $*" >&2
  # Kept once, by the test's own shell.
  if [ "$BASHPID" = "$$" ] && [ -z "$failed" ] && [ -n "$work" ]; then
    failed=yes
    evidence_folder report_browser
    keep_evidence log.txt "$work/sample/WingsteadP3D/log.txt" chromium.log "$work/chromium.log" \
      checks.txt "$work/checks.txt" decoded.json "$work/decoded.json"
    local file
    for file in "$work"/console-*.txt "$work"/*.html "$work"/*.db; do
      keep_evidence "$(basename "$file")" "$file"
    done
    echo "failure: $*" >"$evidence_dir/failure.txt"
    show_evidence
  fi
  exit 1
}
step() { echo "== $*"; }

for tool in chromium python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
sample="$work/sample"
step "sample installation"
# Add-on airports of idents of their own: every airport of the package is one the first
# refresh did not have.
"$generator" "$sample" --airports 12000 --add-ons 60 --add-on-replace-percent 0 >"$work/sample.txt"
addon="$sample/WingsteadP3D"
cp "$exe" "$addon/Utilities/Hangarscanv4"
package="$sample/home/Documents/Prepar3D v4 Add-ons/Coastal Field"
[ -f "$package/add-on.xml" ] || fail "the sample has no package at $package"
mv "$package" "$work/held-package"

# refresh NAME: one refresh by the console program; keeps its database and report as NAME.
refresh() {
  printf 'refresh\nexit\n' | PROGRAMDATA="$sample/ProgramData" APPDATA="$sample/AppData" \
    HOME="$sample/home" "$addon/Utilities/Hangarscanv4" >"$work/console-$1.txt" 2>&1
  grep -q "Database refreshed" "$addon/log.txt" || fail "the $1 refresh wrote no database"
  [ -f "$addon/refresh-report.html" ] || fail "the $1 refresh wrote no report"
  [ ! -e "$addon/refresh-report.html.tmp" ] || fail "the $1 refresh left its temporary report"
  cp "$addon/Bin/IcaoDbWgdV4.db" "$work/$1.db"
  cp "$addon/refresh-report.html" "$work/$1.html"
}

# browse ARGS...: headless Chromium with a new empty profile, asking nothing of the network.
browse() {
  rm -rf "$work/profile"
  mkdir "$work/profile"
  timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" "$@" 2>>"$work/chromium.log"
}

step "first refresh, without the package"
refresh first
step "second refresh, the package installed"
mv "$work/held-package" "$package"
refresh second

step "both reports in Chromium"
browse --dump-dom "file://$work/first.html" >"$work/first-dom.html" ||
  fail "Chromium could not open the first report; see $work/chromium.log"
browse --dump-dom "file://$work/second.html" >"$work/second-dom.html" ||
  fail "Chromium could not open the second report; see $work/chromium.log"

step "the program's decoding of a set of the second database's lines"
# Lines of idents the database holds once, so that the page's airport of an ident is the line's.
python3 - "$work" <<'PYTHON' || fail "no lines chosen to decode"
import collections
import re
import sys

work = sys.argv[1]
with open(f"{work}/second.db", "rb") as f:
    records = [line for line in f.read().split(b"\r\n")[3:] if line]
ident = lambda line: line.split(b";")[0][12:]
counts = collections.Counter(ident(line) for line in records)
unique = [line for line in records if counts[ident(line)] == 1]
longest = max(len(line) for line in unique)
kinds = {
    "several runways": lambda l: l.count(b"@R") >= 3,
    "ILS": lambda l: b"$1" in l or b"$2" in l,
    "no COM": lambda l: b"~" not in l and b"\x80" in l,
    "no runway": lambda l: b"\x80" not in l,
    "ends with a designator": lambda l: any(c in l for c in (b"L,", b"R,", b"C,")),
    "an ILS heading below 0": lambda l: re.search(rb"\$[12][^,$]*,-?\d+,-\d+\$", l),
    "the longest": lambda l: len(l) == longest,
}
chosen = set(unique[::40])
for kind, test in kinds.items():
    found = [line for line in unique if test(line)][:3]
    print(f"{kind}: {len(found)} lines")
    if kind in ("several runways", "ILS", "no COM") and not found:
        sys.exit(f"the sample holds no line with {kind}")
    chosen.update(found)
chosen = sorted(chosen, key=records.index)
with open(f"{work}/decode-lines.txt", "wb") as f:
    f.write(b"".join(line + b"\n" for line in chosen))
with open(f"{work}/decode-idents.txt", "wb") as f:
    f.write(b",".join(ident(line) for line in chosen))
PYTHON
"$decoder" <"$work/decode-lines.txt" >"$work/decoded.json" || fail "the decoder failed"

browse --dump-dom "file://$work/second.html#selftest=$(cat "$work/decode-idents.txt")" \
  >"$work/selftest-dom.html" ||
  fail "Chromium could not open the second report's self-test; see $work/chromium.log"

last=$(tail -c 600 "$work/second.db" | tr -d '\r' | grep -a . | tail -n 1 | cut -c13- | cut -d';' -f1)
browse --dump-dom "file://$work/second.html#airport=$last" >"$work/airport-dom.html" ||
  fail "Chromium could not open the second report at an airport; see $work/chromium.log"

python3 - "$work" "$decoder" 2>"$work/checks.txt" <<'PYTHON' ||
import collections
import html
import html.parser
import json
import re
import subprocess
import sys

work, decoder = sys.argv[1], sys.argv[2]


class Page(html.parser.HTMLParser):
    """The canvas's data-points, and the cells of each row of each table with an id."""

    def __init__(self):
        super().__init__()
        self.points = None
        self.tables = collections.defaultdict(list)
        self.table = None
        self.cell = None
        self.text = ""

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "canvas" and attrs.get("id") == "airport-map":
            self.points = attrs.get("data-points")
            self.drawn_in = int(attrs.get("data-draw-ms", "100000"))
        elif tag == "table":
            self.table = attrs.get("id")
        elif tag == "tr" and self.table:
            self.tables[self.table].append([])
        elif tag == "td" and self.table:
            self.cell, self.text = True, ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell:
            self.tables[self.table][-1].append(self.text.strip())
            self.cell = None
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        if self.cell:
            self.text += data


def page(name):
    parsed = Page()
    with open(f"{work}/{name}-dom.html", encoding="utf-8") as f:
        parsed.feed(f.read())
    return parsed


def idents(name):
    """The ident of each record line of a database: after the 12-digit key, up to the ';'."""
    with open(f"{work}/{name}.db", "rb") as f:
        lines = f.read().split(b"\r\n")
    count = int(lines[2].split(b";")[0].split(b"=")[1])
    records = [line for line in lines[3:] if line]
    assert len(records) == count, f"{name}: {len(records)} lines, NBRLINE={count}"
    return [line.split(b";")[0][12:].decode("cp1252") for line in records]


def database_line(name, ident):
    """The database line of an ident, as bytes."""
    with open(f"{work}/{name}.db", "rb") as f:
        for line in f.read().split(b"\r\n")[3:]:
            if line[12:].split(b";")[0] == ident.encode("cp1252"):
                return line
    return b""


def program_fields(line):
    """The fields of a line, as the program's own decoding gives them."""
    decoded = subprocess.run([decoder], input=line + b"\n", capture_output=True, check=True)
    return json.loads(decoded.stdout)[0]


failures = []
def expect(condition, text):
    if not condition:
        failures.append(text)


first, second = page("first"), page("second")
before, after = idents("first"), idents("second")
expect(first.points == str(len(before)),
       f"first map drew {first.points} airports, the database has {len(before)} lines")
expect(second.points == str(len(after)),
       f"second map drew {second.points} airports, the database has {len(after)} lines")
expect(second.drawn_in < 1000, f"the map took {second.drawn_in} ms to draw")
with open(f"{work}/first.html", encoding="utf-8") as f:
    expect("There was no previous database" in f.read(),
           "the first report does not say there was no previous database")
expect("added" not in first.tables, "the first report has a table of added airports")

brought = collections.Counter(after) - collections.Counter(before)
added = [row[0] for row in second.tables["added"] if row]
expect(len(brought) > 0, "the package brought no airport")
expect(collections.Counter(added) == brought,
       f"#added lists {sorted(added)}, the package brought {sorted(brought.elements())}")
sources = {row[2] for row in second.tables["added"] if row}
expect(sources == {"Coastal Field"}, f"added airports credited to {sorted(sources)}")
rows = [row for row in second.tables["source-list"] if len(row) > 5 and row[2] == "Coastal Field"]
expect(len(rows) == 1 and rows[0][1] == "Add-on package" and rows[0][5] == str(len(added)),
       f"the sources list the package as {rows}")


# The page's own checks, and the card the click on a point opened.
with open(f"{work}/selftest-dom.html", encoding="utf-8") as f:
    dom = f.read()
land = re.search(r'<canvas id="airport-map"[^>]*data-land="(\d+)"', dom)
expect(land and int(land.group(1)) > 0, "no land outlines drawn")
selftest = re.search(r'<pre id="selftest"[^>]*>(.*?)</pre>', dom, re.S)
result = json.loads(html.unescape(selftest.group(1))) if selftest else {}
expect(result.get("clicked") in brought, f"the self-test clicked {result.get('clicked')}, "
       "not an added airport")
card = re.search(r'<div id="airport-card" data-ident="([^"]*)">(.*?)</div>', dom, re.S)
expect(card and card.group(1) == result.get("clicked"),
       f"the card shows {card and card.group(1)}, the click was on {result.get('clicked')}")

# The program's decoding of the chosen lines, and the page's of the same airports.
with open(f"{work}/decode-idents.txt", encoding="cp1252") as f:
    chosen = f.read().split(",")
with open(f"{work}/decoded.json", encoding="utf-8") as f:
    program = dict(zip(chosen, json.load(f)))
page_decoded = dict(zip(chosen, result.get("decoded", [])))
expect(len(result.get("decoded", [])) == len(chosen),
       f"the page decoded {len(result.get('decoded', []))} of the {len(chosen)} lines")
for ident in chosen:
    for field in ("country", "altitude", "coms", "runways"):
        ours = (program.get(ident) or {}).get(field)
        theirs = (page_decoded.get(ident) or {}).get(field)
        expect(ours == theirs, f"{ident} {field}: the program decodes {ours}, the page {theirs}")

if card and card.group(1) in brought:
    fields = program_fields(database_line("second", card.group(1)))
    expect(fields["runways"], f"the self-test clicked {card.group(1)}, an airport without runways")
    body = html.unescape(card.group(2))
    runways = re.findall(r"<li>([^<]*)</li>", re.search(r'<ul class="runways">(.*?)</ul>', body,
                                                         re.S).group(1)) if fields["runways"] else []
    shown = [f"{'/'.join(r['ends'])}, {r['length']} m, " for r in fields["runways"]]
    expect(len(runways) == len(shown) and all(r.startswith(s) for r, s in zip(runways, shown)),
           f"the card lists the runways {runways}, the line holds {shown}")
    ils_brought = [line for line in open(f"{work}/second.db", "rb").read().split(b"\r\n")[3:]
                   if line[12:].split(b";")[0].decode("cp1252") in brought
                   and re.search(rb"@R[^;]*\$[12]", line)]
    expect(not ils_brought or any(r["ils"] for r in fields["runways"]),
           f"the self-test clicked {card.group(1)}, an airport without ILS, though "
           f"{len(ils_brought)} added airports have one")
    for ils in (ils for r in fields["runways"] for ils in r["ils"]):
        expect(f" {ils['ident']} {ils['khz'] / 1000:.2f} MHz" in body,
               f"the card does not give the ILS {ils}")
    altitude = fields["altitude"]
    expect(altitude is None or f"{altitude / 10:.1f} m" in body,
           f"the card does not give the altitude {altitude}")
    for com in fields["coms"]:
        expect(f"{com['mhz']} MHz" in body, f"the card does not list the frequency {com}")
found = re.search(r'<ol id="find-results">(.*?)</ol>', dom, re.S)
expect(found and f">{result.get('clicked')} \u2013" in found.group(1),
       f"the search for {result.get('clicked')} found {found and found.group(1)}")
expect(result.get("visibleAfter", 0) < result.get("visibleBefore", 0),
       f"zooming to a source left {result.get('visibleAfter')} of {result.get('visibleBefore')} "
       "points in view")
with open(f"{work}/clicked.txt", "w", encoding="utf-8") as f:
    f.write(result.get("clicked", ""))
expect(result.get("wheelZoomed", 1) > 1.5, f"the wheel zoomed by {result.get('wheelZoomed')}")
expect(result.get("visibleFit") == len(after), f"Fit showed {result.get('visibleFit')} points")
expect(result.get("pinchZoomed", 1) > 1.5, f"the pinch zoomed by {result.get('pinchZoomed')}")
expect(result.get("visiblePinched", len(after)) < len(after),
       f"the pinch left {result.get('visiblePinched')} of {len(after)} points in view")
slowest = result.get("slowestDrawMs50000", 100000)
expect(slowest < 1000, f"50,000 points took {slowest} ms to draw at a zoom step")

with open(f"{work}/airport-dom.html", encoding="utf-8") as f:
    linked = re.search(r'<div id="airport-card" data-ident="([^"]*)"', f.read())
expect(linked and linked.group(1) == after[-1],
       f"#airport={after[-1]} opened the card of {linked and linked.group(1)}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
print(f"map: {second.points} airports drawn in {second.drawn_in} ms; added: {len(added)}, all from "
      f"Coastal Field; land rings: {land and land.group(1)}; self-test: "
      f"{ {k: v for k, v in result.items() if k != 'decoded'} }; {len(chosen)} lines decoded alike")
sys.exit(1 if failures else 0)
PYTHON
  { cat "$work/checks.txt" >&2; fail "the reports' DOM is not what the refreshes wrote"; }

if [ -n "$shots" ]; then
  step "screenshots"
  mkdir -p "$shots"
  browse --hide-scrollbars --window-size=1280,1700 --screenshot="$shots/refresh-report.png" \
    "file://$work/second.html#airport=$(cat "$work/clicked.txt")" >/dev/null ||
    fail "no screenshot; see $work/chromium.log"
fi
echo "PASS"
