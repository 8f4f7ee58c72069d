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
#     source, and its sources the package with that many lines.
# A screenshot of the top of the second report, its map in it, is kept.
#
# usage: run_report_test.sh --exe POSIX_EXE --generator MAKE_SAMPLE_SCENERY --work DIR
#                           [--shots DIR]
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
source "$scripts/lib.sh"
source "$(dirname "$0")/../support/keep_evidence.sh"

exe="" generator="" work="" shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2 ;;
    --generator) generator=$2 ;;
    --work) work=$2 ;;
    --shots) shots=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$exe" ] && [ -n "$generator" ] && [ -n "$work" ] || { echo "missing argument" >&2; exit 2; }

failed=""
fail() {
  echo "FAIL: $*" >&2
  # Kept once, by the test's own shell.
  if [ "$BASHPID" = "$$" ] && [ -z "$failed" ] && [ -n "$work" ]; then
    failed=yes
    evidence_folder report_browser
    keep_evidence log.txt "$work/sample/WingsteadP3D/log.txt" chromium.log "$work/chromium.log" \
      checks.txt "$work/checks.txt"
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

python3 - "$work" 2>"$work/checks.txt" <<'PYTHON' ||
import collections
import html.parser
import sys

work = sys.argv[1]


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

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
print(f"map: {second.points} airports drawn in {second.drawn_in} ms; added: {len(added)}, all from "
      "Coastal Field")
sys.exit(1 if failures else 0)
PYTHON
  { cat "$work/checks.txt" >&2; fail "the reports' DOM is not what the refreshes wrote"; }

if [ -n "$shots" ]; then
  step "screenshots"
  mkdir -p "$shots"
  browse --hide-scrollbars --window-size=1280,1500 --screenshot="$shots/refresh-report.png" \
    "file://$work/second.html" >/dev/null || fail "no screenshot; see $work/chromium.log"
fi
echo "PASS"
