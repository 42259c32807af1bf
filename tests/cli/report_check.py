#!/usr/bin/env python3
"""Checks a hand-over report as headless Chromium lays it out.

    report_check.py PAGE.html WORKDIR VIN PAGE_WORD OF_WORD

At 1280 and 390 CSS pixels (the page in frames of those widths, as the
headless window is 500 pixels wide at least): no word of the page is split across two lines
(each word's client rects, from a copy of the page with a measuring script),
no kept-whole element (a code, a date) takes more than one line, and nothing
is wider than the window. Printed to an A4 PDF: every page carries
"PAGE_WORD N OF_WORD M" and the VIN. Prints what is wrong and exits 1.
"""
import html
import json
import os
import re
import subprocess
import sys

page, work, vin, page_word, of_word = sys.argv[1:6]
page, work = os.path.abspath(page), os.path.abspath(work)

MEASURE = r"""<script>
window.addEventListener("load", function () {
  var split = [], kept = [];
  function lines(rects) {
    var tops = [];
    for (var i = 0; i < rects.length; i++) {
      if (rects[i].width < 0.5) continue;
      var top = Math.round(rects[i].top);
      if (tops.every(function (t) { return Math.abs(t - top) > 2; })) tops.push(top);
    }
    return tops.length;
  }
  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (var node; (node = walk.nextNode());) {
    if (node.parentElement.closest("script,style,[hidden]")) continue;
    var re = /\S+/g, m;
    while ((m = re.exec(node.data))) {
      var range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      if (lines(range.getClientRects()) > 1) split.push(m[0]);
    }
  }
  document.querySelectorAll(".nw, time, .vin, small.tag").forEach(function (e) {
    if (lines(e.getClientRects()) > 1) kept.push(e.textContent);
  });
  parent.postMessage(JSON.stringify({
    split: split, kept: kept,
    width: document.documentElement.scrollWidth, window: window.innerWidth}), "*");
});
</script>
"""

flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--user-data-dir=" + os.path.join(work, "chromium")]
if os.geteuid() == 0:
    flags.append("--no-sandbox")


def chromium(*args):
    run = subprocess.run(["chromium"] + flags + list(args), capture_output=True,
                         text=True, timeout=120)
    if run.returncode != 0:
        sys.exit("chromium %s: %s" % (" ".join(args), run.stderr[-500:]))
    return run.stdout


problems = []
source = open(page, encoding="utf-8").read()
measured = os.path.join(work, "measured.html")
with open(measured, "w", encoding="utf-8") as f:
    f.write(source.replace("</body>", MEASURE + "</body>"))
wrapper = os.path.join(work, "frames.html")
with open(wrapper, "w", encoding="utf-8") as f:
    f.write("""<!DOCTYPE html><html><body style="margin:0">
<iframe src="measured.html" style="width:1280px;height:1600px;border:0"></iframe>
<iframe src="measured.html" style="width:390px;height:1600px;border:0"></iframe>
<script>window.addEventListener("message", function (e) {
  var p = document.createElement("pre"); p.className = "measured";
  p.textContent = e.data; document.body.appendChild(p); });</script>
</body></html>""")
dom = chromium("--window-size=1700,1600", "--virtual-time-budget=10000", "--dump-dom",
               "file://" + wrapper)
results = [json.loads(html.unescape(r))
           for r in re.findall(r'<pre class="measured">(.*?)</pre>', dom, re.S)]
for width in (1280, 390):
    m = next((r for r in results if r["window"] == width), None)
    if m is None:
        problems.append("%d px: the measuring script gave nothing: %s" % (width, results))
        continue
    if m["split"]:
        problems.append("%d px: words split across lines: %s" % (width, m["split"][:10]))
    if m["kept"]:
        problems.append("%d px: codes or dates on two lines: %s" % (width, m["kept"][:10]))
    if m["width"] > width:
        problems.append("%d px: the page is %d px wide" % (width, m["width"]))
chromium("--window-size=1280,1600", "--screenshot=" + os.path.join(work, "shot-1280.png"),
         "file://" + page)
chromium("--window-size=1700,1600", "--screenshot=" + os.path.join(work, "shot-390.png"),
         "file://" + wrapper)

pdf = os.path.join(work, "report.pdf")
chromium("--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + page)
info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
pages = int(re.search(r"^Pages:\s*(\d+)", info, re.M).group(1))
for n in range(1, pages + 1):
    text = subprocess.run(["pdftotext", "-layout", "-f", str(n), "-l", str(n), pdf, "-"],
                          capture_output=True, text=True).stdout
    flat = " ".join(text.split())
    number = "%s %d %s %d" % (page_word, n, of_word, pages)
    if number not in flat:
        problems.append("PDF page %d lacks %r" % (n, number))
    if vin not in flat:
        problems.append("PDF page %d lacks the VIN %s" % (n, vin))
print("%s: %d PDF pages" % (os.path.basename(page), pages))
if problems:
    print("\n".join(problems))
    sys.exit(1)
