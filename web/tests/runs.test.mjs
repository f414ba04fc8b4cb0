// Every case of tests/runs (whole runs kept as data) run by the page's own
// module in headless Chromium: the page is opened from disk, a worker is
// started from the module it embeds, and each case's option words and
// folder go to the module's run in memory; the status, the console text and
// every file left are compared with the case's.
//
// The cases are read by the project's one reader of them, the native program
// run_cases_dump (built by stage 50), which hands them over as JSON.
// Settings (environment), each with a default inside the source tree:
//   SHADOWBOX_EXPLORER_HTML   the page            (build/web/web/shadowbox-explorer.html)
//   SHADOWBOX_RUN_CASES_DUMP  the cases' reader   (build/default/tests/run_cases_dump)
//   SHADOWBOX_CHROMIUM        the browser         (chromium or chromium-browser on PATH)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launchBrowser } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const setting = (name, fallback) => process.env[name] || fallback;
const pagePath = setting("SHADOWBOX_EXPLORER_HTML", path.join(root, "build/web/web/shadowbox-explorer.html"));
const dumpPath = setting("SHADOWBOX_RUN_CASES_DUMP", path.join(root, "build/default/tests/run_cases_dump"));

function readCases() {
  const dump = spawnSync(dumpPath, ["--json"], { maxBuffer: 1 << 28 });
  if (dump.error) throw dump.error;
  assert.equal(dump.status, 0, `${dumpPath} --json failed: ${dump.stderr}`);
  return JSON.parse(dump.stdout);
}

// The wildcard of a case's console text (\* in the case file) matches any
// characters of one line.
const ANY_TEXT = "\x01";

function consoleMatches(expected, actual) {
  const pattern = expected.toString("latin1").split(ANY_TEXT)
    .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("[^\\n]*");
  return new RegExp(`^${pattern}$`, "s").test(actual.toString("latin1"));
}

// The first byte where two texts differ, with a few bytes from there.
function difference(expected, actual) {
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) at++;
  const show = (bytes) => JSON.stringify(bytes.subarray(at, at + 80).toString("latin1"));
  return `sizes ${expected.length} and ${actual.length}, first difference at byte ${at}: ` +
    `expected ${show(expected)}, got ${show(actual)}`;
}

// Names compared without regard to letter case, as the host's platform does,
// unless the case says its files keep exactly their names.
function compareFiles(expected, actual, exactNames) {
  const key = (name) => (exactNames ? name : name.toLowerCase());
  const left = new Map(Object.entries(actual).map(([name, bytes]) => [key(name), [name, bytes]]));
  const problems = [];
  for (const [name, bytes] of Object.entries(expected)) {
    const found = left.get(key(name));
    if (!found) {
      problems.push(`${name} is missing`);
      continue;
    }
    left.delete(key(name));
    if (!found[1].equals(bytes)) problems.push(`${found[0]} differs: ${difference(bytes, found[1])}`);
  }
  for (const [name] of left.values()) problems.push(`${name} is left over`);
  return problems;
}

// Runs in the page: a worker from the module the page embeds, which answers
// each request with the module's run in memory.
function startCaseWorker() {
  const script = `${document.getElementById("module-source").textContent}
const shadowbox = ShadowboxModule();
onmessage = async (event) => {
  const module = await shadowbox;
  const { words, files } = event.data;
  const run = module.runWords(words, files);
  postMessage({ status: run.status, out: run.out, err: run.err, files: run.files });
};`;
  window.caseWorker = new Worker(URL.createObjectURL(new Blob([script], { type: "text/javascript" })));
}

// Runs in the page: one case through the worker; the bytes come back as
// base64, as page.evaluate carries only JSON.
async function runCaseInPage({ words, files }) {
  const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const base64Of = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const folder = {};
  for (const [name, base64] of Object.entries(files)) folder[name] = bytesOf(base64);
  const run = await new Promise((resolve, reject) => {
    window.caseWorker.onmessage = (event) => resolve(event.data);
    window.caseWorker.onerror = (event) => reject(new Error(event.message || "the worker stopped"));
    window.caseWorker.postMessage({ words, files: folder });
  });
  const left = {};
  for (const [name, bytes] of Object.entries(run.files)) left[name] = base64Of(bytes);
  return { status: run.status, out: base64Of(run.out), err: base64Of(run.err), files: left };
}

const cases = readCases();
let browser;
let page;

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: build the "web" preset`);
  browser = await launchBrowser();
  page = await (await browser.newContext()).newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.evaluate(startCaseWorker);
});

after(async () => {
  if (browser) await browser.close();
});

test("the cases of tests/runs are there", () => {
  assert.ok(cases.length >= 30, `only ${cases.length} cases`);
});

for (const c of cases) {
  // The page's folder in memory is one where letter cases count (so it runs
  // the cases that need one), but its run takes no read-only mark.
  const skip = c.readOnly.length > 0 && "the case marks a file read-only; the page cannot mark one";
  test(`tests/runs/${c.name}.run in the page`, { skip }, async () => {
    const run = await page.evaluate(runCaseInPage, { words: c.words, files: c.files });
    const bytes = (base64) => Buffer.from(base64, "base64");
    assert.equal(run.status & 0xff, c.status, "exit status");
    const [out, err] = [bytes(run.out), bytes(run.err)];
    assert.ok(consoleMatches(bytes(c.out), out), `standard output: ${difference(bytes(c.out), out)}`);
    assert.ok(consoleMatches(bytes(c.err), err), `standard error: ${difference(bytes(c.err), err)}`);
    const expected = Object.fromEntries(Object.entries(c.left).map(([name, b]) => [name, bytes(b)]));
    const actual = Object.fromEntries(Object.entries(run.files).map(([name, b]) => [name, bytes(b)]));
    assert.deepEqual(compareFiles(expected, actual, c.exactNames), [], "the files left");
  });
}
