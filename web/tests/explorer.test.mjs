// The option explorer in a real browser: headless Chromium opens the page
// from disk, and every drawing, result and message that the page shows is
// compared byte for byte with what the native tool and shadowbox-preview
// make of the same input and words (of a file with no drawing record the
// preview draws no picture, and the page's holds no shape).
//
// Settings (environment), each with a default inside the source tree:
//   SHADOWBOX_EXPLORER_HTML  the page       (build/web/web/shadowbox-explorer.html)
//   SHADOWBOX_NATIVE         the native tool (build/default/shadowbox)
//   SHADOWBOX_PREVIEW        the preview     (build/default/preview/shadowbox-preview)
//   SHADOWBOX_CHROMIUM       the browser     (chromium or chromium-browser on PATH; browser.mjs)
//   SHADOWBOX_SCREENSHOT     where the screenshot goes (build/web-test/explorer.png)
//   SHADOWBOX_RESULT_SCREENSHOT  where the picture of the page looking at the
//                            sample's result goes (build/web-test/page-result.png)
//   SHADOWBOX_SIDE_BY_SIDE_SCREENSHOT  where the picture of the sample and its
//                            result side by side goes (build/web-test/side-by-side.png)
//
// The bytes behind the download buttons are read inside the page from the
// object URL that the button's click made, with the download itself held
// back: a browser may drop some of many downloads from one page. Each button
// is also tried once by a real download, on a page of its own.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launchBrowser } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const setting = (name, fallback) => process.env[name] || fallback;
const pagePath = setting("SHADOWBOX_EXPLORER_HTML", path.join(root, "build/web/web/shadowbox-explorer.html"));
const nativeTool = setting("SHADOWBOX_NATIVE", path.join(root, "build/default/shadowbox"));
const nativePreview = setting("SHADOWBOX_PREVIEW", path.join(root, "build/default/preview/shadowbox-preview"));
const screenshotPath = setting("SHADOWBOX_SCREENSHOT", path.join(root, "build/web-test/explorer.png"));
const resultScreenshotPath = setting("SHADOWBOX_RESULT_SCREENSHOT",
  path.join(root, "build/web-test/page-result.png"));
const sideBySideScreenshotPath = setting("SHADOWBOX_SIDE_BY_SIDE_SCREENSHOT",
  path.join(root, "build/web-test/side-by-side.png"));
const sampleBytes = fs.readFileSync(path.join(root, "samples/vxk_temp.txt"));
// The box the tool draws on the sample's range (30 40 10 28): from its lower
// left corner, made up to the smallest box of 26 by 18.
const SAMPLE_BOX = "10 28 36 46";

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shadowbox-explorer-test."));
let scratchCount = 0;
const scratchDir = () => {
  const dir = path.join(scratch, String(++scratchCount));
  fs.mkdirSync(dir);
  return dir;
};

// The native tool on `input` with `words`, in a fresh folder, as the host runs it.
function runNative(words, input, language = "en") {
  const dir = scratchDir();
  const exchange = path.join(dir, "vxk_temp.txt");
  fs.writeFileSync(exchange, input);
  // The language chosen, whatever the tester's locale.
  const env = { ...process.env, SHADOWBOX_LANG: language };
  const run = spawnSync(nativeTool, words, { cwd: dir, maxBuffer: 1 << 26, env });
  if (run.error) throw run.error;
  return { status: run.status, err: run.stderr, result: fs.readFileSync(exchange) };
}

// What shadowbox-preview draws of `records`.
function previewOf(records) {
  const dir = scratchDir();
  fs.writeFileSync(path.join(dir, "in.txt"), records);
  const run = spawnSync(nativePreview, ["in.txt", "out.svg"], { cwd: dir });
  assert.equal(run.status, 0, `shadowbox-preview failed: ${run.stderr}`);
  return fs.readFileSync(path.join(dir, "out.svg"));
}

// Of a file with no drawing record (the host's input) shadowbox-preview
// draws no picture: it says why and fails, and the page draws a picture with
// no shape in it, which it does not offer for download.
function assertNoPictureOf(records, pageSvg, what) {
  const dir = scratchDir();
  fs.writeFileSync(path.join(dir, "in.txt"), records);
  const run = spawnSync(nativePreview, ["in.txt", "out.svg"], { cwd: dir });
  assert.equal(run.status, 1, `shadowbox-preview on ${what}: ${run.stderr}`);
  assert.match(run.stderr.toString(), /^shadowbox-preview: in\.txt holds no drawing record; /m, what);
  assert.equal(fs.existsSync(path.join(dir, "out.svg")), false, `shadowbox-preview wrote a picture of ${what}`);
  const shapes = pageSvg.toString("utf8").match(/<(line|path|polygon|circle|text|rect)\b[^>]*/g)
    .filter((element) => !element.includes('class="sheet"'));
  assert.deepEqual(shapes, [], `the page's picture of ${what}`);
}

const shiftJis = new TextDecoder("shift_jis");

// ---- the page ----

let browser;

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: build the "web" preset`);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh page of its own, open and ready, and the errors it reports.
async function openPage({ locale = "en-US", viewport = { width: 1280, height: 800 }, holdDownloads = true } = {}) {
  const context = await browser.newContext({ locale, viewport, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  // The page needs no network: everything it loads is the file itself or made in it.
  page.on("request", (request) => {
    if (!/^(file|blob|data):/.test(request.url())) errors.push(`request for ${request.url()}`);
  });
  if (holdDownloads) await page.addInitScript(holdBackDownloads);
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => Number(document.getElementById("drawing").dataset.serial) > 0);
  return { page, context, errors };
}

// Runs in the page before its own script: a click on a download link (the
// page makes one for each save) starts no download; its object URL and file
// name are kept in window.heldDownloads instead.
function holdBackDownloads() {
  window.heldDownloads = [];
  document.addEventListener("click", (event) => {
    const link = event.target;
    if (link instanceof HTMLAnchorElement && link.hasAttribute("download")) {
      event.preventDefault();
      window.heldDownloads.push({ name: link.download, url: link.href });
    }
  }, true);
}

// The bytes and file name that the button `name` would download.
async function heldDownload(page, name) {
  const count = await page.evaluate(() => window.heldDownloads.length);
  await page.getByRole("button", { name }).click();
  const held = await page.evaluate(async (count) => {
    if (window.heldDownloads.length !== count + 1) return { error: `${window.heldDownloads.length - count} downloads` };
    const { name, url } = window.heldDownloads[count];
    return { name, base64: await base64Of(await (await fetch(url)).blob()) };
    function base64Of(blob) {
      return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(",") + 1));
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
      });
    }
  }, count);
  assert.equal(held.error, undefined, `the button "${name}" made ${held.error}`);
  return { name: held.name, bytes: Buffer.from(held.base64, "base64") };
}

const serialShown = (page) => page.locator("#status").getAttribute("data-serial").then(Number);

// Waits until the page shows an outcome newer than `serial`; with `command`,
// one of that command whose drawing has loaded.
async function waitForOutcome(page, serial, command) {
  await page.waitForFunction(([serial, command]) => {
    const shown = Number(document.getElementById("status").dataset.serial);
    if (command === null) return shown > serial;
    const image = document.getElementById("drawing");
    return shown > serial && image.dataset.command === command && Number(image.dataset.serial) === shown;
  }, [serial, command ?? null]);
}

// The download buttons: the name a screen reader reads, and the file's name.
const SAVES = {
  svg: { button: "Download the drawing (SVG)", file: "shadowbox.svg" },
  result: { button: "Download the result (vxk_temp.txt)", file: "vxk_temp.txt" },
  // Beside the result, under a name of its own; the result keeps the host's.
  input: { button: "Download this box's exchange file (vxk_temp-input.txt)", file: "vxk_temp-input.txt" },
};

// A real download by the button `save`: its bytes, checked for the file name.
async function download(page, save) {
  const [file] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: save.button }).click(),
  ]);
  assert.equal(file.suggestedFilename(), save.file);
  return fs.readFileSync(await file.path());
}

// What the button `save` would download, read on a page that holds downloads back.
async function saved(page, save) {
  const { name, bytes } = await heldDownload(page, save.button);
  assert.equal(name, save.file);
  return bytes;
}

const pageSvg = (page) => saved(page, SAVES.svg);
const pageResult = (page) => saved(page, SAVES.result);
const pageBoxInput = (page) => saved(page, SAVES.input);

// A drawing on the page (the tool's result, or with "input-drawing" the file
// as it stands): the SVG behind the picture's object URL.
async function shownSvg(page, id = "drawing") {
  const base64 = await page.evaluate(async (id) => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById(id).src)).arrayBuffer());
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, id);
  return Buffer.from(base64, "base64");
}

// The controls, found by the names a screen reader reads out.
const LABELS = {
  f: "Frame style /f", c: "Shadow grey /c", b: "Blur /b", d: "Shadow depth /d",
  o: "Gap to the shadow /o", g: "Pen of the outer frame lines /g", h: "Pen of the inner frame lines /h",
};
const DEFAULTS = { f: 0, c: 3, b: 3, d: 3, o: 2, g: 3, h: 1 };
const ORDER = ["f", "c", "b", "d", "o", "g", "h"];

async function choose(page, choice) {
  for (const letter of ORDER) {
    const value = String(choice[letter] ?? DEFAULTS[letter]);
    if (letter === "f") {
      await page.getByRole("combobox", { name: LABELS.f }).selectOption(value);
    } else {
      const slider = page.getByRole("slider", { name: LABELS[letter] });
      if ((await slider.inputValue()) !== value) await slider.fill(value);
    }
  }
}

// The words the user types: only those that differ from the defaults.
function wordsOf(choice) {
  return ORDER.filter((l) => choice[l] !== undefined && choice[l] !== DEFAULTS[l]).map((l) => `/${l}${choice[l]}`);
}

// Sets the choice and waits for its drawing; returns the host command shown.
async function drawChoice(page, choice) {
  const serial = await serialShown(page);
  const command = ["shadowbox.exe", ...wordsOf(choice)].join(" ");
  const shownBefore = await page.locator("#drawing").getAttribute("data-command");
  await choose(page, choice);
  if (shownBefore !== command) await waitForOutcome(page, serial, command);
  assert.equal(await page.locator("#command").textContent(), command);
  return command;
}

// One side at a time, each waiting for its own outcome: a change made while
// the run of the one before is still under way replaces that run, whose
// outcome is then never shown, so two quick changes may show one outcome.
async function setBox(page, width, height, names = { width: "Width", height: "Height" }) {
  for (const [name, value] of [[names.width, width], [names.height, height]]) {
    const serial = await serialShown(page);
    await page.getByRole("spinbutton", { name }).fill(String(value));
    await waitForOutcome(page, serial);
  }
  await page.waitForFunction(() => {
    const image = document.getElementById("drawing");
    return image.dataset.serial === document.getElementById("status").dataset.serial;
  });
}

// ---- the drawing of a box ----

// Grey, blur, depth, gap and pens, each at both ends of its range and between.
const SETTINGS = [
  {},
  { c: 0, b: 1, d: 1, o: 0 },
  { c: 5, b: 6, d: 5, o: 5 },
  { c: 2, b: 4, d: 2, o: 3, g: 0, h: 10 },
  { c: 1, b: 2, d: 4, o: 1, g: 9, h: 7 },
];
const BOXES = [[40, 26], [12, 7], [250, 120.5]];

describe("the drawing of a box", () => {
  test("is the SVG that shadowbox-preview draws of the native tool's result, for every style and setting",
    async () => {
      const { page, context, errors } = await openPage();
      let cases = 0;
      for (const [width, height] of BOXES) {
        await setBox(page, width, height);
        const input = await pageBoxInput(page);
        assert.match(input.toString("latin1"), new RegExp(`^hn 0 0 ${width} ${height}\\r$`, "m"));
        for (let f = 0; f <= 6; ++f) {
          for (const settings of SETTINGS) {
            const choice = { f, ...settings };
            const command = await drawChoice(page, choice);
            const native = runNative(wordsOf(choice), input);
            assert.equal(native.status, 0);
            const expected = previewOf(native.result);
            assert.ok((await pageResult(page)).equals(native.result), `result of ${command} on ${width}×${height}`);
            assert.ok((await shownSvg(page)).equals(expected), `drawing of ${command} on ${width}×${height}`);
            assert.ok((await pageSvg(page)).equals(expected), `SVG of ${command} on ${width}×${height}`);
            ++cases;
          }
        }
      }
      assert.equal(cases, BOXES.length * 7 * SETTINGS.length);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test("each download button saves its file by a real download", async () => {
    const { page, context, errors } = await openPage({ holdDownloads: false });
    await drawChoice(page, { f: 4, c: 1 });
    const input = await download(page, SAVES.input);
    assert.match(input.toString("latin1"), /^hn 0 0 40 26\r$/m);
    const native = runNative(["/f4", "/c1"], input);
    assert.equal(native.status, 0);
    assert.ok((await download(page, SAVES.result)).equals(native.result), "the downloaded result");
    assert.ok((await download(page, SAVES.svg)).equals(previewOf(native.result)), "the downloaded SVG");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a box under the smallest size says so in a message record", async () => {
    const { page, context } = await openPage();
    await setBox(page, 12, 7);
    const note = await page.locator("#notes").textContent();
    const native = runNative([], await pageBoxInput(page));
    const expected = native.result.toString("latin1").split("\r\n").filter((l) => l.startsWith("h#"));
    assert.equal(expected.length, 1);
    // The record as the result holds it, and its meaning beside it.
    assert.equal(note, `${shiftJis.decode(Buffer.from(expected[0], "latin1"))}  ${ENLARGED_MEANING}\n`);
    await context.close();
  });

  test("the copied option words give the same drawing with the native tool", async () => {
    const { page, context } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const input = await pageBoxInput(page);
    for (const choice of [{ f: 5, c: 2, b: 4 }, { f: 6, d: 1, o: 5, g: 2, h: 4 }, {}]) {
      await drawChoice(page, choice);
      await page.getByRole("button", { name: "Copy" }).click();
      await page.getByRole("status").filter({ hasText: "Copied" }).waitFor();
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const [program, ...words] = copied.split(" ");
      assert.equal(program, "shadowbox.exe");
      assert.deepEqual(words, wordsOf(choice));
      const native = runNative(words, input);
      assert.ok((await pageSvg(page)).equals(previewOf(native.result)), copied);
    }
    await context.close();
  });

  test("a size out of range keeps the option words as chosen, and Copy copies them", async () => {
    const { page, context, errors } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await drawChoice(page, { f: 3 });
    // Copy is offered once the words of the settings are made.
    const wordsShown = async (command) => {
      await page.waitForFunction(() => !document.getElementById("copy").disabled);
      assert.equal(await page.locator("#command").textContent(), command);
    };
    for (const width of ["0", "100000", "-5", ""]) {
      const what = `width ${JSON.stringify(width)}`;
      const serial = await serialShown(page);
      await page.getByRole("spinbutton", { name: "Width" }).fill(width);
      await waitForOutcome(page, serial);
      await wordsShown("shadowbox.exe /f3");
      assert.equal(await page.locator("#placeholder").textContent(),
        "Nothing drawn: the width must be 1 to 1000 drawing units.", what);
      await page.getByRole("button", { name: "Copy" }).click();
      await page.getByRole("status").filter({ hasText: "Copied" }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "shadowbox.exe /f3", what);
    }
    // A word chosen while the size is out of range joins the others, and the
    // box drawn again has them all.
    await page.getByRole("slider", { name: LABELS.c }).fill("5");
    await wordsShown("shadowbox.exe /f3 /c5");
    assert.equal(await page.locator("#placeholder").isVisible(), true);
    await setBox(page, 40, 26);
    assert.equal(await page.locator("#drawing").getAttribute("data-command"), "shadowbox.exe /f3 /c5");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the note that the words were copied goes when the words change", async () => {
    const { page, context } = await openPage();
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const note = () => page.locator("#copied").textContent();
    const copy = async () => {
      await page.getByRole("button", { name: "Copy" }).click();
      await page.getByRole("status").filter({ hasText: "Copied to the clipboard." }).waitFor();
    };
    await drawChoice(page, { f: 2 });
    await copy();
    // Other words: gone at once, and not back with the new words.
    await page.getByRole("slider", { name: LABELS.b }).fill("5");
    assert.equal(await note(), "", "while the new words are made");
    await drawChoice(page, { f: 2, b: 5 });
    assert.equal(await note(), "", "with the new words");
    // The same words on another box: the note still holds.
    await copy();
    await setBox(page, 60, 30);
    assert.equal(await note(), "Copied to the clipboard.");
    // Back to the defaults: other words again.
    await page.getByRole("button", { name: "Back to the defaults" }).click();
    await drawChoice(page, {});
    assert.equal(await note(), "");
    await context.close();
  });
});

// ---- an exchange file ----

const FILES = {
  "the bundled sample": sampleBytes,
  "a file of 50001 lines": Buffer.from("# a comment\r\n".repeat(50000) + "hn 0 0 40 26\r\n"),
  "an empty file": Buffer.alloc(0),
  "a binary file": Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 131 + (i >> 7)) & 0xff)),
};

// Waits until the page shows the outcome of a file run newer than `serial`,
// made with `command`, and no other run of the file is on its way.
async function waitForFileRun(page, serial, command) {
  await page.waitForFunction(([serial, command]) => {
    const status = document.getElementById("status");
    return Number(status.dataset.serial) > serial && !/running|実行中/.test(status.value) &&
      document.getElementById("command").value === command;
  }, [serial, command]);
}

async function openFile(page, bytes, label = "Open an exchange file (vxk_temp.txt)") {
  const serial = await serialShown(page);
  const command = await page.locator("#command").textContent();
  await page.getByLabel(label).setInputFiles(
    { name: "vxk_temp.txt", mimeType: "text/plain", buffer: bytes });
  await waitForFileRun(page, serial, command);
}

// The page's result, status, messages and drawing against the native tool's.
async function assertSameAsNative(page, words, bytes, what) {
  const native = runNative(words, bytes);
  const status = await page.locator("#status").textContent();
  assert.equal(Number(status.split(":")[0]) & 0xff, native.status, `status of ${what}: ${status}`);
  assert.equal(await page.locator("#messages").textContent(), shiftJis.decode(native.err), `messages of ${what}`);
  // The result is offered only when the tool delivered one: after a refusal
  // the file still holds the input, which is no result.
  const offered = !(await page.getByRole("button", { name: SAVES.result.button }).isDisabled());
  assert.equal(offered, native.status === 0, `the result offered for ${what}`);
  if (offered) assert.ok((await pageResult(page)).equals(native.result), `result of ${what}`);
  const drawingShown = await page.locator("#drawing").isVisible();
  assert.equal(drawingShown, native.status === 0, `drawing shown for ${what}`);
  if (native.status === 0) {
    const expected = previewOf(native.result);
    assert.ok((await shownSvg(page)).equals(expected), `drawing of ${what}`);
    assert.ok((await pageSvg(page)).equals(expected), `SVG of ${what}`);
  }
  return native;
}

// Whether each file of FILES that the tool delivers picks a range.
const PICKS_RANGE = { "the bundled sample": true, "an empty file": false, "a binary file": false };
const NO_RANGE = "This file picks no range: the tool drew the enlarged box at the origin, as it does for the host.";

// The outline of the picked range, or in its place the word that there is none.
async function assertRangeShown(page, picks, what) {
  await page.waitForFunction(() =>
    document.getElementById("drawing").dataset.serial === document.getElementById("status").dataset.serial);
  const shown = await page.evaluate(() => ({
    outline: !document.getElementById("picked").hidden,
    note: document.getElementById("figure-note").textContent,
  }));
  assert.deepEqual(shown, { outline: picks, note: picks ? "" : NO_RANGE }, what);
}

describe("an exchange file", () => {
  test("gives the native tool's result, status and messages, the next file working after each", async () => {
    const { page, context, errors } = await openPage();
    await page.getByRole("radio", { name: "An exchange file" }).check();
    const statuses = {};
    for (const [what, bytes] of Object.entries(FILES)) {
      await openFile(page, bytes);
      statuses[what] = (await assertSameAsNative(page, [], bytes, what)).status;
      if (what in PICKS_RANGE) await assertRangeShown(page, PICKS_RANGE[what], what);
    }
    // The sample is delivered, the file over the limit refused.
    assert.equal(statuses["the bundled sample"], 0);
    assert.equal(statuses["a file of 50001 lines"], 1);

    // The option words apply to the file too, and the page tells an unknown word.
    await openFile(page, sampleBytes);
    await drawChoice(page, { f: 3, c: 5, h: 4 });
    await assertSameAsNative(page, ["/f3", "/c5", "/h4"], sampleBytes, "the sample with /f3 /c5 /h4");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a dropped file is run like a picked one", async () => {
    const { page, context, errors } = await openPage();
    const serial = await serialShown(page);
    const data = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], "vxk_temp.txt", { type: "text/plain" }));
      return transfer;
    }, [...sampleBytes]);
    await page.locator("#sheet").dispatchEvent("drop", { dataTransfer: data });
    await waitForOutcome(page, serial);
    assert.equal(await page.getByRole("radio", { name: "An exchange file" }).isChecked(), true);
    await assertSameAsNative(page, [], sampleBytes, "the dropped sample");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a 20 MB file leaves the page responsive and gives the native tool's outcome", async () => {
    const { page, context } = await openPage();
    const line = `# ${"x".repeat(1000)}\r\n`;
    const big = Buffer.from(line.repeat(Math.ceil((20 << 20) / line.length)));
    const serial = await serialShown(page);
    await page.getByLabel("Open an exchange file (vxk_temp.txt)").setInputFiles(
      { name: "vxk_temp.txt", mimeType: "text/plain", buffer: big });
    await page.locator("#file-name").filter({ hasText: String(big.length) }).waitFor();
    // While the file runs, the box is still drawn on every change.
    await page.getByRole("radio", { name: "A box" }).check();
    await drawChoice(page, { f: 2 });
    await page.getByRole("radio", { name: "An exchange file" }).check();
    await waitForFileRun(page, serial, "shadowbox.exe /f2");
    await assertSameAsNative(page, ["/f2"], big, "a 20 MB file");
    await openFile(page, sampleBytes);
    await assertSameAsNative(page, ["/f2"], sampleBytes, "the sample after the 20 MB file");
    await context.close();
  });
});

// ---- an exchange file as it stands ----

const NOT_RUN_AS_IS = "not run: the file is shown as it stands";
const NO_RECORDS = "This file holds no drawing record: if it is the host's input, show the tool's result on it " +
  "to see what it draws.";

// Waits until each drawing of `ids` shows the newest outcome.
async function waitForPanes(page, ids) {
  await page.waitForFunction((ids) => ids.every((id) => {
    const image = document.getElementById(id);
    return !image.hidden && image.dataset.serial === document.getElementById("status").dataset.serial;
  }), ids);
}

// What the page shows besides the drawings: status, messages, the note under
// the drawings, which panes, outlines of the range and of the box the tool
// drew and entries of the legend show, which downloads it offers.
function shownAround(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      status: $("status").value,
      messages: $("messages").textContent,
      note: $("figure-note").textContent,
      panes: ["input-pane", "result-pane"].filter((id) => !$(id).hidden),
      outlines: ["input-picked", "picked"].filter((id) => $(id).checkVisibility()).map((id) => $(id).dataset.range),
      boxes: ["input-box", "box"].filter((id) => $(id).checkVisibility()).map((id) => $(id).dataset.box),
      legend: ["legend-picked", "legend-box"].filter((id) => !$(id).hidden),
      offered: ["save-result", "save-svg"].filter((id) => !$(id).disabled),
    };
  });
}

describe("an exchange file as it stands", () => {
  test("a result is drawn as shadowbox-preview draws it, with no run of the tool; screenshot", async () => {
    const { page, context, errors } = await openPage();
    const native = runNative(["/f2"], sampleBytes);
    assert.equal(native.status, 0);
    await page.getByRole("radio", { name: "An exchange file" }).check();
    await page.getByRole("radio", { name: "The file as it stands" }).check();
    await openFile(page, native.result);
    await waitForPanes(page, ["input-drawing"]);
    const expected = previewOf(native.result);
    assert.ok((await shownSvg(page, "input-drawing")).equals(expected), "the result as it stands");
    assert.ok((await pageSvg(page)).equals(expected), "the SVG saved");
    // A result picks no range of its own, and nothing of the tool's shows:
    // with no run, no box that one drew.
    assert.deepEqual(await shownAround(page), {
      status: NOT_RUN_AS_IS, messages: "", note: "", panes: ["input-pane"], outlines: [], boxes: [], legend: [],
      offered: ["save-svg"],
    });
    // The message record that the result holds, with its meaning.
    const record = native.result.toString("latin1").split("\r\n").filter((line) => line.startsWith("h#"));
    assert.equal(record.length, 1);
    assert.equal(await page.locator("#notes").textContent(),
      `${shiftJis.decode(Buffer.from(record[0], "latin1"))}  ${ENLARGED_MEANING}\n`);
    assert.equal(await page.locator("#notes-heading").textContent(), "Message records in the file");
    await page.evaluate(() => document.activeElement.blur());
    fs.mkdirSync(path.dirname(resultScreenshotPath), { recursive: true });
    await page.screenshot({ path: resultScreenshotPath });

    // A file that the tool refuses is drawn as it stands all the same: its
    // range, and no drawing record, so no picture to save.
    const long = FILES["a file of 50001 lines"];
    await openFile(page, long);
    await waitForPanes(page, ["input-drawing"]);
    assertNoPictureOf(long, await shownSvg(page, "input-drawing"), "a file of 50001 lines");
    assert.deepEqual(await shownAround(page), {
      status: NOT_RUN_AS_IS, messages: "", note: NO_RECORDS, panes: ["input-pane"], outlines: ["0 0 40 26"],
      boxes: [], legend: ["legend-picked"], offered: [],
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("side by side: the host's input as it stands and the tool's result on it", async () => {
    const { page, context, errors } = await openPage();
    await drawChoice(page, { f: 5, c: 1 });
    await page.getByRole("radio", { name: "An exchange file" }).check();
    await page.getByRole("radio", { name: "The file and the result side by side" }).check();
    await openFile(page, sampleBytes);
    await waitForPanes(page, ["input-drawing", "drawing"]);
    const native = runNative(["/f5", "/c1"], sampleBytes);
    assertNoPictureOf(sampleBytes, await shownSvg(page, "input-drawing"), "the input as it stands");
    assert.ok((await shownSvg(page)).equals(previewOf(native.result)), "the result beside it");
    assert.ok((await pageResult(page)).equals(native.result), "the result saved");
    assert.deepEqual(await shownAround(page), {
      status: "0: the result was delivered", messages: "", note: "", panes: ["input-pane", "result-pane"],
      outlines: ["30 40 10 28", "30 40 10 28"], boxes: [SAMPLE_BOX], legend: ["legend-picked", "legend-box"],
      offered: ["save-result", "save-svg"],
    });
    const input = await page.locator("#input-sheet").boundingBox();
    const result = await page.locator("#sheet").boundingBox();
    assert.ok(input.x + input.width <= result.x && Math.abs(input.y - result.y) < 1,
      `input at ${JSON.stringify(input)}, result at ${JSON.stringify(result)}`);

    // A change of the words runs the tool again; the input stays as it stands.
    const shownBefore = await shownSvg(page, "input-drawing");
    const serial = await serialShown(page);
    await page.getByRole("combobox", { name: LABELS.f }).selectOption("3");
    await waitForFileRun(page, serial, "shadowbox.exe /f3 /c1");
    await waitForPanes(page, ["drawing"]);
    const again = runNative(["/f3", "/c1"], sampleBytes);
    assert.ok((await shownSvg(page)).equals(previewOf(again.result)), "the result of /f3 /c1");
    assert.ok((await shownSvg(page, "input-drawing")).equals(shownBefore), "the input, unchanged");

    // A file that the tool refuses: the input drawn, no result and none offered.
    const long = FILES["a file of 50001 lines"];
    await openFile(page, long);
    await waitForPanes(page, ["input-drawing"]);
    const shown = await shownAround(page);
    assert.equal(shown.status, "1: failed: the exchange file still holds its input");
    assert.deepEqual(shown.offered, []);
    assert.equal(await page.locator("#placeholder").textContent(),
      "No drawing: the run failed, see its status and messages.");
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// Where a pane puts the picked range's outline, the box the tool drew, its
// picture and its scale bar, in pixels from the top left corner of its sheet,
// with the picture's view box and the bar's length in drawing units.
async function paneLayout(page, prefix) {
  const shown = await page.evaluate((prefix) => {
    const box = (id) => document.getElementById(`${prefix}${id}`).getBoundingClientRect().toJSON();
    const sheet = box("sheet");
    const from = (r) => ({ left: r.left - sheet.left, top: r.top - sheet.top, right: r.right - sheet.left,
      bottom: r.bottom - sheet.top, width: r.width, height: r.height });
    return {
      sheet: from(sheet), outline: from(box("picked")), box: from(box("box")), picture: from(box("drawing")),
      bar: box("scale-bar").width, label: document.getElementById(`${prefix}scale-label`).textContent,
    };
  }, prefix);
  const svg = (await shownSvg(page, `${prefix}drawing`)).toString("utf8");
  const [, , viewWidth] = svg.match(/ viewBox="([^"]*)"/)[1].split(" ").map(Number);
  return { ...shown, viewWidth, length: Number(shown.label.match(/^[\d.]+/)[0]) };
}

const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;

describe("side by side", () => {
  // The README's picture (the screenshot at 1280 px) with a frame on the box.
  for (const { locale, width, height, fileMode, sideBySide, choice } of [
    { locale: "en-US", width: 1280, height: 800, fileMode: "An exchange file",
      sideBySide: "The file and the result side by side", choice: { f: 3 } },
    { locale: "ja-JP", width: 390, height: 844, fileMode: "交換ファイル", sideBySide: "ファイルと結果を並べて", choice: {} },
  ]) {
    test(`both panes share one scale and one view, at ${width} px in ${locale}` +
      (width === 1280 ? "; screenshot" : ""), async () => {
      const { page, context, errors } = await openPage({ locale, viewport: { width, height } });
      // (The controls' names in English.)
      if (Object.keys(choice).length > 0) await drawChoice(page, choice);
      await page.getByRole("radio", { name: fileMode }).check();
      await page.getByRole("radio", { name: sideBySide }).check();
      await openFile(page, sampleBytes, locale === "ja-JP" ? "交換ファイル（vxk_temp.txt）を開く" : undefined);
      await waitForPanes(page, ["input-drawing", "drawing"]);
      // The sample picks 20 by 12 units and holds no drawing record.
      assert.match(sampleBytes.toString("latin1"), /^hn 30 40 10 28$/m);
      const [rangeWidth, rangeHeight] = [20, 12];
      const input = await paneLayout(page, "input-");
      const result = await paneLayout(page, "");
      const what = (pane) => `${pane === input ? "the file" : "the result"}: ${JSON.stringify(pane)}`;
      const perUnit = (pane) => pane.outline.width / rangeWidth;
      for (const pane of [input, result]) {
        // The range, the picture and the scale bar of a pane on its one scale.
        assert.ok(near(pane.outline.height / rangeHeight, perUnit(pane), 0.2), what(pane));
        assert.ok(near(pane.picture.width / pane.viewWidth, perUnit(pane), 0.01 * perUnit(pane)), what(pane));
        assert.ok(near(pane.bar / pane.length, perUnit(pane), 0.01 * perUnit(pane)), what(pane));
        assert.ok(pane.outline.left >= 0 && pane.outline.top >= 0 && pane.outline.right <= pane.sheet.width &&
          pane.outline.bottom <= pane.sheet.height, `outline off the sheet in ${what(pane)}`);
      }
      // One scale, and the range at the same place on both sheets.
      assert.equal(input.label, result.label);
      assert.ok(near(perUnit(input), perUnit(result), 0.005 * perUnit(result)),
        `${perUnit(input)} and ${perUnit(result)} px per unit`);
      for (const side of ["left", "top", "width", "height"]) {
        assert.ok(near(input.outline[side], result.outline[side], 1), `outline ${side}: ${what(input)}, ${what(result)}`);
      }
      // The view is what the two hold: the result's picture whole, and with
      // the range and the box the tool drew it reaches across the sheet one way.
      const drawn = [result.picture, result.outline, result.box];
      const held = {
        left: Math.min(...drawn.map((r) => r.left)), top: Math.min(...drawn.map((r) => r.top)),
        right: Math.max(...drawn.map((r) => r.right)), bottom: Math.max(...drawn.map((r) => r.bottom)),
      };
      assert.ok(held.left >= -0.5 && held.top >= -0.5 && held.right <= result.sheet.width + 0.5 &&
        held.bottom <= result.sheet.height + 0.5, `the result cut off: ${what(result)}`);
      const reach = Math.max((held.right - held.left) / result.sheet.width,
        (held.bottom - held.top) / result.sheet.height);
      assert.ok(reach > 0.85, `what the panes hold takes ${reach.toFixed(2)} of the sheet: ${what(result)}`);
      if (width === 1280) {
        await page.evaluate(() => document.activeElement.blur());
        fs.mkdirSync(path.dirname(sideBySideScreenshotPath), { recursive: true });
        await page.screenshot({ path: sideBySideScreenshotPath });
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// ---- what the page shows over and instead of the drawing ----

const ENLARGED_MEANING =
  "(the box was made larger than the range picked; a larger range would have been better)";

// The legend under the drawings: the entries that show, by their text, after
// the words that say whose lines they are, which show with any entry.
const LEGEND = {
  "en-US": { lead: "Lines of this page, not of the result:", picked: "range picked in the host",
    box: "box the tool drew" },
  "ja-JP": { lead: "このページの線（結果のレコードではありません）：", picked: "ホストで指定した範囲",
    box: "ツールが描いた箱" },
};
async function legendShown(page) {
  const [lead, ...entries] = await page.locator("#legend > :visible").allTextContents();
  if (lead === undefined) return [];
  const language = (await page.locator("html").getAttribute("lang")) === "ja" ? "ja-JP" : "en-US";
  assert.equal(lead, LEGEND[language].lead, "the legend's opening words");
  assert.ok(entries.length > 0, "the legend names no line");
  return entries;
}

// One of the page's outlines over a pane's picture (`id`: "picked" for the
// range, "box" for the box the tool drew, after `prefix`), and where the
// picture puts it: both in window pixels, with the corners (x1 y1 x2 y2 in
// drawing units) that the outline gives in its data attribute `name`.
async function outlineShown(page, prefix, id, name) {
  return page.evaluate(([prefix, id, name]) => {
    const outline = document.getElementById(`${prefix}${id}`);
    return {
      hidden: outline.hidden,
      // Drawn where it stands: seen, and with a line round it.
      painted: (() => {
        const style = getComputedStyle(outline);
        return style.visibility === "visible" && Number(style.opacity) > 0 &&
          ["Top", "Right", "Bottom", "Left"].every((side) =>
            parseFloat(style[`border${side}Width`]) >= 1 && style[`border${side}Style`] !== "none" &&
            style[`border${side}Color`] !== "rgba(0, 0, 0, 0)");
      })(),
      corners: outline.dataset[name],
      text: outline.textContent,
      box: outline.getBoundingClientRect().toJSON(),
      image: document.getElementById(`${prefix}drawing`).getBoundingClientRect().toJSON(),
      sheet: document.getElementById(`${prefix}sheet`).getBoundingClientRect().toJSON(),
    };
  }, [prefix, id, name]);
}

// The outline `id` of the pane `prefix` stands round [x1, y1, x2, y2] where
// the picture on the page puts those corners, all of it on the sheet, with
// no word in it.
async function assertOutlineAt(page, { prefix = "", id, name, corners, what }) {
  // The outlines are placed once the drawing of the newest outcome has loaded.
  await page.waitForFunction((prefix) =>
    document.getElementById(`${prefix}drawing`).dataset.serial === document.getElementById("status").dataset.serial,
  prefix);
  const [x1, y1, x2, y2] = corners;
  const shown = await outlineShown(page, prefix, id, name);
  assert.equal(shown.hidden, false, what);
  assert.equal(shown.painted, true, `${what}: the outline is not painted`);
  assert.equal(shown.corners, corners.join(" "), what);
  assert.equal(shown.text, "", `${what}: words over the drawing`);
  // The picture's view box, as the SVG on the page gives it.
  const svg = (await shownSvg(page, `${prefix}drawing`)).toString("utf8");
  const [viewX, viewY, viewWidth] = svg.match(/ viewBox="([^"]*)"/)[1].split(" ").map(Number);
  const perUnit = shown.image.width / viewWidth;
  const expected = {
    left: shown.image.left + (Math.min(x1, x2) - viewX) * perUnit,
    top: shown.image.top + (-Math.max(y1, y2) - viewY) * perUnit,
    width: Math.abs(x2 - x1) * perUnit,
    height: Math.abs(y2 - y1) * perUnit,
  };
  for (const side of ["left", "top", "width", "height"]) {
    assert.ok(Math.abs(shown.box[side] - expected[side]) < 1.5,
      `${what}: outline ${side} ${shown.box[side]}, the corners in the picture at ${expected[side]}`);
  }
  // All of it on the sheet, which clips what stands beyond.
  assert.ok(shown.box.left >= shown.sheet.left && shown.box.right <= shown.sheet.right &&
    shown.box.top >= shown.sheet.top && shown.box.bottom <= shown.sheet.bottom, `${what}: outline off the sheet`);
}

// The picked range's outline on the result's picture, named in the legend.
async function assertOutlined(page, corners, what) {
  await assertOutlineAt(page, { id: "picked", name: "range", corners, what });
  assert.ok((await legendShown(page)).includes(LEGEND["en-US"].picked), `${what}: the legend`);
}

// The box the tool drew, outlined on the result's picture (or with `prefix`
// another pane's) and named in the legend as the page's own outline.
async function assertBoxOutlined(page, corners, what, { prefix = "", locale = "en-US" } = {}) {
  await assertOutlineAt(page, { prefix, id: "box", name: "box", corners, what });
  assert.ok((await legendShown(page)).includes(LEGEND[locale].box), `${what}: the legend`);
}

describe("over the drawing", () => {
  test("the picked range is outlined where the picture puts it, and only on the page", async () => {
    const { page, context, errors } = await openPage();
    // The default frame draws nothing round the white box: only the outline shows it.
    await assertOutlined(page, [0, 0, 40, 26], "the default box");
    const input = await pageBoxInput(page);
    const native = runNative([], input);
    assert.ok((await pageResult(page)).equals(native.result), "the result is the tool's");
    assert.ok((await pageSvg(page)).equals(previewOf(native.result)), "the SVG is the preview's");

    // An enlarged box: the outline keeps to what was picked.
    await setBox(page, 12, 7);
    await assertOutlined(page, [0, 0, 12, 7], "a box under the smallest size");
    await drawChoice(page, { f: 4 });
    await assertOutlined(page, [0, 0, 12, 7], "the enlarged box with a triple frame");
    await drawChoice(page, {});

    // A file's range as its "hn" record gives it, corners in the order given.
    await page.getByRole("radio", { name: "An exchange file" }).check();
    await openFile(page, sampleBytes);
    assert.match(sampleBytes.toString("latin1"), /^hn 30 40 10 28$/m);
    await assertOutlined(page, [30, 40, 10, 28], "the sample");
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The box that the tool's shadow stage set up: the range's corners in
  // order, a side under the smallest box (26 by 18) made up to it from the
  // lower left corner, a file that picks no range at the origin.
  for (const [locale, names] of Object.entries({
    "en-US": { box: "A box", file: "An exchange file", run: "The tool's result on it",
      asIs: "The file as it stands", both: "The file and the result side by side",
      open: "Open an exchange file (vxk_temp.txt)", sides: { width: "Width", height: "Height" } },
    "ja-JP": { box: "箱", file: "交換ファイル", run: "ツールの結果", asIs: "ファイルそのまま",
      both: "ファイルと結果を並べて", open: "交換ファイル（vxk_temp.txt）を開く", sides: { width: "幅", height: "高さ" } },
  })) {
    test(`the box the tool drew is outlined over every result and named as the page's, in ${locale}`, async () => {
      const { page, context, errors } = await openPage({ locale });
      const legend = LEGEND[locale];
      const radio = (name) => page.getByRole("radio", { name, exact: true });
      // At the default /f0 the box is white on white: the outline shows it.
      await assertBoxOutlined(page, [0, 0, 40, 26], "the default box", { locale });
      assert.deepEqual(await legendShown(page), [legend.picked, legend.box]);
      await setBox(page, 12, 7, names.sides);
      await assertBoxOutlined(page, [0, 0, 26, 18], "the enlarged box", { locale });
      await assertOutlineAt(page, { id: "picked", name: "range", corners: [0, 0, 12, 7], what: "its range" });
      if (locale === "en-US") {
        await drawChoice(page, { f: 4 });
        await assertBoxOutlined(page, [0, 0, 26, 18], "the enlarged box with a triple frame");
        await drawChoice(page, {});
      }

      await radio(names.file).check();
      await openFile(page, sampleBytes, names.open);
      await assertBoxOutlined(page, SAMPLE_BOX.split(" ").map(Number), "the sample's result", { locale });
      await openFile(page, FILES["an empty file"], names.open);
      await assertBoxOutlined(page, [0, 0, 26, 18], "an empty file's result", { locale });
      assert.deepEqual(await legendShown(page), [legend.box], "an empty file picks no range");

      // Side by side the box is the result's alone; the file as it stands,
      // with no run, has none.
      await openFile(page, sampleBytes, names.open);
      await radio(names.both).check();
      await waitForPanes(page, ["input-drawing", "drawing"]);
      await assertBoxOutlined(page, SAMPLE_BOX.split(" ").map(Number), "side by side", { locale });
      assert.deepEqual((await shownAround(page)).boxes, [SAMPLE_BOX], "side by side");
      await radio(names.asIs).check();
      await waitForPanes(page, ["input-drawing"]);
      const asIs = await shownAround(page);
      assert.deepEqual([asIs.boxes, await legendShown(page)], [[], [legend.picked]], "the file as it stands");
      await radio(names.run).check();
      await waitForPanes(page, ["drawing"]);
      await assertBoxOutlined(page, SAMPLE_BOX.split(" ").map(Number), "the result again", { locale });
      await radio(names.box).check();
      await waitForPanes(page, ["drawing"]);
      await assertBoxOutlined(page, [0, 0, 26, 18], "the box again", { locale });
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("a size out of range draws nothing and says why, with no status left over", async () => {
    const { page, context } = await openPage();
    for (const [side, value] of [["Width", "0"], ["Height", "5000"], ["Width", ""]]) {
      const serial = await serialShown(page);
      await page.getByRole("spinbutton", { name: side }).fill(value);
      await waitForOutcome(page, serial);
      const what = `${side} ${JSON.stringify(value)}`;
      const shown = await page.evaluate(() => ({
        placeholder: document.getElementById("placeholder").hidden ? null
          : document.getElementById("placeholder").textContent,
        image: document.getElementById("drawing").hidden,
        outline: document.getElementById("picked").hidden,
        status: document.getElementById("status").value,
        notes: document.getElementById("notes").textContent,
        saves: [...document.querySelectorAll(".downloads button")].filter((b) => !b.hidden).map((b) => b.disabled),
      }));
      assert.deepEqual(shown, {
        placeholder: `Nothing drawn: the ${side.toLowerCase()} must be 1 to 1000 drawing units.`,
        image: true, outline: true, status: "not run", notes: "", saves: [true, true, true],
      }, what);
      // Back in range, the box is drawn again.
      await setBox(page, 40, 26);
      assert.equal(await page.locator("#status").textContent(), "0: the result was delivered", what);
      await assertOutlined(page, [0, 0, 40, 26], `${what}, then back in range`);
    }
    await context.close();
  });

  test("a file too big for the page says so and gives the size it takes; the next file works", async () => {
    const { page, context, errors } = await openPage();
    const line = `# ${"x".repeat(1000)}\r\n`;
    const big = path.join(scratchDir(), "vxk_temp.txt");
    fs.writeFileSync(big, line.repeat(Math.ceil((65 << 20) / line.length)));
    const serial = await serialShown(page);
    await page.getByLabel("Open an exchange file (vxk_temp.txt)").setInputFiles(big);
    await waitForOutcome(page, serial);
    assert.match(await page.locator("#placeholder").textContent(),
      /^Nothing drawn: this file \(65\.0 MB\) is too big for this page, which takes files of up to 64\.0 MB\./);
    assert.equal(await page.locator("#status").textContent(), "not run");
    await openFile(page, sampleBytes);
    await assertSameAsNative(page, [], sampleBytes, "the sample after a file too big");
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// ---- languages, layout, speed ----

// The characters outside ASCII (spaces aside) in the elements that `selector` finds, each
// drawn in its element's font on a canvas, that come out as the font's
// missing-glyph box (a character that no font has is drawn for comparison)
// or as nothing at all.
function charactersWithoutGlyphs(page, selector) {
  return page.evaluate(async (selector) => {
    await document.fonts.ready;
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 64;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    const draw = (character, family) => {
      context.clearRect(0, 0, 64, 64);
      context.font = `40px ${family}`;
      context.fillText(character, 8, 48);
      return context.getImageData(0, 0, 64, 64).data.join();
    };
    const blank = draw("", "sans-serif");
    const missing = [];
    const elements = [...document.querySelectorAll(selector)];
    for (const element of elements) {
      const family = getComputedStyle(element).fontFamily;
      const noGlyph = draw("\u{10FFFD}", family);
      for (const character of new Set(element.textContent.replace(/[\x00-\x7f\s]/g, ""))) {
        const drawn = draw(character, family);
        if (drawn === noGlyph || drawn === blank) missing.push(`${character} in #${element.id || element.tagName}`);
      }
    }
    return { elements: elements.length, missing };
  }, selector);
}

function assertDrawnWithGlyphs({ elements, missing }, what) {
  assert.ok(elements > 0, `no ${what} found`);
  assert.equal(missing.length, 0, `${missing.length} characters of the ${what} drawn as missing glyphs: ` +
    `${missing.slice(0, 8).join(", ")}${missing.length > 8 ? ", ..." : ""}`);
}

// The labels whose text runs out of their own box sideways, or is cut off
// by a box that clips it (a scrolling box shows it once scrolled to).
function labelsCutOff(page) {
  return page.evaluate(() => {
    const selector = "h1, h3, legend, label, button, output, .pane-title, .legend li, .scale-label, .hint";
    const within = (inner, outer, axis) => (axis === "x"
      ? inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5
      : inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5);
    const problems = [];
    for (const element of document.querySelectorAll(selector)) {
      if (element.closest(".visually-hidden") || element.getClientRects().length === 0) continue;
      const range = document.createRange();
      range.selectNodeContents(element);
      const text = range.getBoundingClientRect();
      if (text.width === 0) continue;
      const name = `${element.id ? `#${element.id}` : element.tagName.toLowerCase()} "${element.textContent.trim()}"`;
      if (!within(text, element.getBoundingClientRect(), "x")) problems.push(`${name} runs out of its box`);
      const axes = new Set(["x", "y"]);
      for (let box = element.parentElement; box && axes.size > 0; box = box.parentElement) {
        const style = getComputedStyle(box);
        for (const axis of [...axes]) {
          const overflow = axis === "x" ? style.overflowX : style.overflowY;
          if (overflow === "auto" || overflow === "scroll") axes.delete(axis);
          if ((overflow === "hidden" || overflow === "clip") && !within(text, box.getBoundingClientRect(), axis)) {
            problems.push(`${name} cut off by ${box.id ? `#${box.id}` : `.${box.className}`}`);
            axes.delete(axis);
          }
        }
      }
    }
    return problems;
  });
}

// The words on the page that stand over a drawing: every piece of text shown
// whose box meets the part of a pane's picture that its sheet shows.
function wordsOverDrawings(page) {
  return page.evaluate(() => {
    const drawings = ["drawing", "input-drawing"].map((id) => document.getElementById(id))
      .filter((image) => !image.hidden && image.closest(".pane").checkVisibility())
      .map((image) => {
        const picture = image.getBoundingClientRect();
        const sheet = image.closest(".sheet").getBoundingClientRect();
        return { id: image.id, left: Math.max(picture.left, sheet.left), right: Math.min(picture.right, sheet.right),
          top: Math.max(picture.top, sheet.top), bottom: Math.min(picture.bottom, sheet.bottom) };
      });
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const over = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim() || !node.parentElement.checkVisibility()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const box of range.getClientRects()) {
        const drawing = drawings.find((d) => meets(box, d));
        if (drawing) over.push(`"${node.textContent.trim()}" over #${drawing.id}`);
      }
    }
    return [...new Set(over)];
  });
}

// The option words whose letter (" /g") stands on another line than the last
// character of their name.
function lettersOnALineOfTheirOwn(page) {
  return page.evaluate(() => [...document.querySelectorAll(".option label")].filter((label) => {
    const lastCharacter = (element) => {
      const text = element.firstChild;
      const range = document.createRange();
      range.setStart(text, text.length - 1);
      range.setEnd(text, text.length);
      return range.getBoundingClientRect();
    };
    const [name, letter] = label.children;
    return Math.abs(lastCharacter(name).bottom - lastCharacter(letter).bottom) > 1;
  }).map((label) => label.textContent));
}

describe("the page", () => {
  test("speaks Japanese to a Japanese browser and switches to English", async () => {
    const { page, context } = await openPage({ locale: "ja-JP" });
    assert.equal(await page.locator("html").getAttribute("lang"), "ja");
    await page.getByRole("combobox", { name: "枠のスタイル /f" }).selectOption("5");
    assert.equal(await page.getByRole("combobox", { name: "枠のスタイル /f" }).locator("option:checked").textContent(),
      "5 二重角丸");
    await page.getByRole("slider", { name: "影の濃さ /c" }).waitFor();
    // The labels and the enlarged box's message are drawn with real glyphs.
    await setBox(page, 12, 7, { width: "幅", height: "高さ" });
    assert.match(await page.locator("#notes").textContent(), /[^\x00-\x7f]/);
    // The downloads under the names their buttons give, the result's the host's.
    for (const [button, file] of [["結果をダウンロード（vxk_temp.txt）", SAVES.result.file],
      ["この箱の交換ファイルをダウンロード（vxk_temp-input.txt）", SAVES.input.file]]) {
      assert.equal((await heldDownload(page, button)).name, file, button);
    }
    assertDrawnWithGlyphs(await charactersWithoutGlyphs(page, "h1, legend, label, option:checked, h3, #notes"),
      "labels and messages");
    await page.getByRole("button", { name: "English" }).click();
    assert.equal(await page.locator("html").getAttribute("lang"), "en");
    await page.getByRole("combobox", { name: LABELS.f }).waitFor();
    assert.equal(await page.getByRole("combobox", { name: LABELS.f }).locator("option:checked").textContent(),
      "5 double rounded");
    assertDrawnWithGlyphs(await charactersWithoutGlyphs(page, "#language"), "language button");
    await context.close();
  });

  test("offers each option word with the range, default and words of the native tool's usage", async () => {
    // In English "  /cN  grey level of the shadow (0 to 5, default 3); 5 is the
    // darkest", in Japanese "  /cN  影の濃さ（0～5、既定値 3）。5 がいちばん濃い",
    // their continuation lines joined on.
    const languages = [
      { language: "en", locale: "en-US", joint: " ", details: ["; ", ": ", ", "],
        entry: /^ {2}\/([a-z])N {2}(.+?) \((\d+) to (\d+), default (\d+)\)(.*)$/gm,
        hint: (low, high, fallback) => `${low} to ${high}, default ${fallback}` },
      { language: "ja", locale: "ja-JP", joint: "", details: ["。", "：", "、"],
        entry: /^ {2}\/([a-z])N {2}(.+?)（(\d+)～(\d+)、既定値 (\d+)）(.*)$/gm,
        hint: (low, high, fallback) => `${low}〜${high}、既定値 ${fallback}` },
    ];
    for (const { language, locale, joint, details: [note, names, comma], entry, hint } of languages) {
      const usage = spawnSync(nativeTool, ["--help"], { env: { ...process.env, SHADOWBOX_LANG: language } })
        .stdout.toString().replace(/\n {7}/g, joint);
      const words = new Map();
      for (const [, letter, meaning, low, high, fallback, details] of usage.matchAll(entry)) {
        words.set(letter, { meaning, low: Number(low), high: Number(high), fallback: Number(fallback), details });
      }
      const { page, context } = await openPage({ locale });
      const controls = await page.evaluate(() => [...document.querySelectorAll("#options [name]")].map((input) => ({
        letter: input.name,
        name: document.querySelector(`label[for="${input.id}"] span`).textContent,
        min: input.tagName === "SELECT" ? Number(input.options[0].value) : Number(input.min),
        max: input.tagName === "SELECT" ? Number(input.options[input.options.length - 1].value) : Number(input.max),
        value: Number(input.value),
        names: input.tagName === "SELECT" ? [...input.options].map((option) => option.textContent) : null,
        hint: document.getElementById(`${input.id}-hint`).textContent,
      })));
      assert.deepEqual(controls.map((control) => control.letter), ORDER);
      for (const control of controls) {
        const word = words.get(control.letter);
        const what = `/${control.letter} in ${language}`;
        assert.ok(word, `${what} is not in the usage`);
        assert.deepEqual([control.min, control.max, control.value], [word.low, word.high, word.fallback], what);
        assert.ok(control.hint.startsWith(hint(word.low, word.high, word.fallback)), control.hint);
        // The Japanese page names a control by the usage's meaning; the English
        // one by a short label of its own.
        if (language === "ja") assert.equal(control.name, word.meaning, what);
        // "; 5 is the darkest" in the usage, the same note on the page.
        if (word.details.startsWith(note)) assert.ok(control.hint.endsWith(word.details.slice(note.length)), control.hint);
        // ": 0 none, 1 single, ..." in the usage, the same names in the list.
        if (word.details.startsWith(names)) {
          assert.deepEqual(control.names, word.details.slice(names.length).split(comma), what);
        }
      }
      await context.close();
    }
  });

  test("fits a narrow window without sideways scrolling", async () => {
    const { page, context } = await openPage({ viewport: { width: 380, height: 700 } });
    // What is drawn: the picture and the box the tool drew, whose left edge
    // stands beyond the picture's shadow at the default /f0.
    const fit = await page.evaluate(() => {
      const [picture, box] = ["drawing", "box"].map((id) => document.getElementById(id).getBoundingClientRect());
      return {
        scroll: document.documentElement.scrollWidth,
        window: innerWidth,
        drawing: Math.max(picture.right, box.right) - Math.min(picture.left, box.left),
      };
    });
    assert.ok(fit.scroll <= fit.window, `page ${fit.scroll} px wide in a window of ${fit.window}`);
    assert.ok(fit.drawing > 0.8 * fit.window, `drawing ${fit.drawing} px wide`);
    await context.close();
  });

  test("no label is cut off or stands over a drawing, and no option's letter wraps alone, side by side at 1280 " +
    "and 390 px, in both languages", async () => {
      // A range at the right of what the file draws, smaller than the words
      // that name it.
      const rangeAtTheRight = Buffer.from("lc1\r\n -60 0 0 0\r\nhn 0 0 8 8\r\n");
      for (const [locale, fileMode, sideBySide, asItStands, fileLabel] of [
        ["en-US", "An exchange file", "The file and the result side by side", "The file as it stands", undefined],
        ["ja-JP", "交換ファイル", "ファイルと結果を並べて", "ファイルそのまま", "交換ファイル（vxk_temp.txt）を開く"],
      ]) {
        for (const [width, height] of [[1280, 800], [390, 844]]) {
          const what = `${locale} at ${width} px`;
          const { page, context } = await openPage({ locale, viewport: { width, height } });
          assert.deepEqual(await lettersOnALineOfTheirOwn(page), [], what);
          await page.getByRole("radio", { name: fileMode }).check();
          await page.getByRole("radio", { name: sideBySide }).check();
          await openFile(page, sampleBytes, fileLabel);
          await waitForPanes(page, ["input-drawing", "drawing"]);
          // The range and the box the tool drew, named below the drawings.
          assert.deepEqual(await legendShown(page), [LEGEND[locale].picked, LEGEND[locale].box], what);
          assert.deepEqual(await labelsCutOff(page), [], what);
          assert.deepEqual(await wordsOverDrawings(page), [], what);
          await page.getByRole("radio", { name: asItStands, exact: true }).check();
          await openFile(page, rangeAtTheRight, fileLabel);
          await waitForPanes(page, ["input-drawing"]);
          assert.deepEqual(await legendShown(page), [LEGEND[locale].picked], what);
          assert.deepEqual(await labelsCutOff(page), [], `${what}, a range at the right`);
          assert.deepEqual(await wordsOverDrawings(page), [], `${what}, a range at the right`);
          await context.close();
        }
      }
    });

  test("axe-core finds no violation in any view, in both languages, at 1280 and 390 px", async () => {
    // axe-core (web/package.json), run in the page as it stands.
    const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    const violations = async (page) => {
      await page.evaluate(axeSource);
      return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] }))
        .violations.flatMap((v) => v.nodes.map((node) => `${v.id}: ${node.target.join(" ")}: ${v.help}`)));
    };
    for (const [locale, names] of [
      ["en-US", { file: "An exchange file", run: "The tool's result on it", asIs: "The file as it stands",
        both: "The file and the result side by side", open: "Open an exchange file (vxk_temp.txt)" }],
      ["ja-JP", { file: "交換ファイル", run: "ツールの結果", asIs: "ファイルそのまま", both: "ファイルと結果を並べて",
        open: "交換ファイル（vxk_temp.txt）を開く" }],
    ]) {
      for (const [width, height] of [[1280, 800], [390, 844]]) {
        const { page, context, errors } = await openPage({ locale, viewport: { width, height } });
        const where = `${locale} at ${width} px`;
        assert.deepEqual(await violations(page), [], `a box, ${where}`);
        await page.getByRole("radio", { name: names.file, exact: true }).check();
        await openFile(page, sampleBytes, names.open);
        assert.deepEqual(await violations(page), [], `the result of a file, ${where}`);
        // Side by side first: its one run draws both panes, and the file as it
        // stands is then the one already drawn.
        for (const [view, panes] of [[names.both, ["input-drawing", "drawing"]], [names.asIs, ["input-drawing"]]]) {
          await page.getByRole("radio", { name: view, exact: true }).check();
          await waitForPanes(page, panes);
          assert.deepEqual(await violations(page), [], `${view}, ${where}`);
        }
        assert.deepEqual(errors, [], where);
        await context.close();
      }
    }
  });

  test("on the Japanese page, each line of the tool's own is shown as it is, its meaning in Japanese beside it",
    async () => {
      const { page, context, errors } = await openPage({ locale: "ja-JP" });
      await page.getByRole("radio", { name: "交換ファイル" }).check();
      const glosses = {};
      for (const [what, bytes] of Object.entries(FILES)) {
        await openFile(page, bytes, "交換ファイル（vxk_temp.txt）を開く");
        const err = shiftJis.decode(runNative([], bytes).err);
        // What the tool says to a Japanese user: its fixed texts as they are.
        const japanese = new TextDecoder("utf-8").decode(runNative([], bytes, "ja").err);
        const shown = await page.evaluate(() => {
          const messages = document.getElementById("messages");
          return {
            all: messages.textContent,
            glosses: [...messages.querySelectorAll(".gloss")].map((gloss) => gloss.textContent),
          };
        });
        // The tool's lines byte for byte, each followed by its gloss.
        const lines = err.split("\n").slice(0, -1);
        const japaneseLines = japanese.split("\n").slice(0, -1);
        assert.equal(shown.glosses.length, lines.length, `${what}: ${JSON.stringify(shown)}`);
        assert.equal(japaneseLines.length, lines.length, `${what}: ${japanese}`);
        assert.equal(shown.all, lines.map((line, i) => `${line}${shown.glosses[i]}\n`).join(""), what);
        lines.forEach((line, i) => {
          assert.match(shown.glosses[i], /^ {2}（[^\x00-\x7f].*）$/, `${what}: ${line}`);
          // The line the tool prints for a Japanese user, where it is not the
          // fixed text that every user gets; that one has its meaning.
          if (japaneseLines[i] !== line) assert.equal(shown.glosses[i], `  （${japaneseLines[i]}）`, what);
          glosses[line.slice(0, line.indexOf(":"))] = shown.glosses[i];
        });
        if (lines.length > 0) {
          assertDrawnWithGlyphs(await charactersWithoutGlyphs(page, "#messages .gloss"), `glosses of ${what}`);
        }
      }
      // Every line that these files bring about, each with the meaning of its own.
      assert.deepEqual(Object.keys(glosses).sort(), ["No range picked", "Refused file",
        "The exchange file is left as it was"]);
      assert.match(glosses["No range picked"], /指定範囲なし/);
      assert.match(glosses["Refused file"], /断りました：VXK_TEMP\.TXT は 50000 行/);
      assert.match(glosses["The exchange file is left as it was"], /元のまま/);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test("remembers the language chosen across a reload", async () => {
    const { page, context } = await openPage();
    const reload = async () => {
      await page.reload();
      await page.waitForFunction(() => Number(document.getElementById("drawing").dataset.serial) > 0);
      return page.locator("html").getAttribute("lang");
    };
    assert.equal(await reload(), "en", "nothing chosen yet");
    await page.getByRole("button", { name: "日本語" }).click();
    assert.equal(await reload(), "ja");
    await page.getByRole("slider", { name: "影の濃さ /c" }).waitFor();
    await page.getByRole("button", { name: "English" }).click();
    assert.equal(await reload(), "en");
    await context.close();
  });

  test("with scripts blocked, says why there is nothing to use", async () => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    const notes = await page.locator(".noscript").allTextContents();
    assert.equal(notes.length, 2);
    assert.match(notes[0], /JavaScript, which is blocked here/);
    assert.match(notes[1], /JavaScript/);
    assert.equal(await page.locator(".noscript").first().isVisible(), true);
    assert.equal(await page.locator("#choices").isVisible(), false, "the empty controls");
    await context.close();
  });

  test("its hints give the tool's own limits: the box it enlarges and the lines it takes", async () => {
    const { page, context } = await openPage();
    const sizeHint = await page.locator("#size-hint").textContent();
    const [, width, height] = sizeHint.match(/A box under ([\d.]+) × ([\d.]+) is enlarged by the tool\./) || [];
    assert.ok(width, sizeHint);
    await page.getByRole("radio", { name: "An exchange file" }).check();
    const fileHint = await page.locator("#file-hint").textContent();
    const [, limit] = fileHint.match(/^The tool refuses a file of more than (\d+) lines\./) || [];
    assert.ok(limit, fileHint);
    await context.close();

    const enlarged = (w, h) => {
      const run = runNative([], Buffer.from(`hn 0 0 ${w} ${h}\r\n`));
      assert.equal(run.status, 0);
      return /^h#/m.test(run.result.toString("latin1"));
    };
    assert.deepEqual([enlarged(width, height), enlarged(width - 0.5, height), enlarged(width, height - 0.5)],
      [false, true, true], `a box of ${width} × ${height} and just under`);
    const lines = (count) => Buffer.from("# a comment\r\n".repeat(count));
    assert.deepEqual([runNative([], lines(Number(limit))).status, runNative([], lines(Number(limit) + 1)).status],
      [0, 1], `${limit} lines and one more`);
  });

  test("on a phone, the option words and the drawing stay in view while each control is used", async () => {
    const height = 844;
    const { page, context } = await openPage({ viewport: { width: 390, height } });
    const inView = (box) => box.y >= 0 && box.y + box.height <= height;
    // The lowest edge of the words' line and of the drawing's sheet.
    const bottomOfHeld = () => page.evaluate(() => Math.max(
      ...["command", "sheet"].map((id) => document.getElementById(id).closest(".command, .sheet"))
        .map((element) => element.getBoundingClientRect().bottom)));
    // Each control moved once, by the keyboard as a phone's user might not,
    // but as reliably: the words it adds show at once above it.
    const steps = [
      [page.getByRole("combobox", { name: LABELS.f }), { f: 1 }],
      ...ORDER.slice(1).map((letter) => [page.getByRole("slider", { name: LABELS[letter] }),
        { [letter]: DEFAULTS[letter] + 1 }]),
    ];
    const choice = {};
    for (const [control, change] of steps) {
      Object.assign(choice, change);
      await control.scrollIntoViewIfNeeded();
      if (change.f !== undefined) await control.selectOption(String(change.f));
      else {
        await control.focus();
        await page.keyboard.press("ArrowRight");
      }
      await drawChoice(page, choice);
      const name = await control.evaluate((e) => e.id);
      const [controlBox, words, drawing] = await Promise.all(
        [control, page.locator("#command"), page.locator("#drawing")].map((locator) => locator.boundingBox()));
      assert.ok(inView(controlBox), `${name} out of view at ${controlBox.y}`);
      assert.ok(inView(words), `with ${name} in use the words stand at ${words.y}`);
      assert.ok(inView(drawing) && drawing.height > 100,
        `with ${name} in use the drawing stands at ${drawing.y}, ${drawing.height} px high`);
      // Nothing of the controls hides under the words or the drawing.
      assert.ok(controlBox.y >= await bottomOfHeld(), `${name} under the words or the drawing`);
    }
    const reset = page.getByRole("button", { name: "Back to the defaults" });
    await reset.scrollIntoViewIfNeeded();
    const resetBox = await reset.boundingBox();
    assert.ok(inView(resetBox) && resetBox.y >= await bottomOfHeld(), `the reset button at ${resetBox.y}`);
    await reset.click();
    await drawChoice(page, {});
    await context.close();
  });

  test("on a phone, the language button and the Japanese title break no word", async () => {
    // The lines that the words of an element's text fall on, by word.
    const linesOfWords = (page, id) => page.evaluate((id) => {
      const node = document.getElementById(id).firstChild;
      const lines = {};
      let at = 0;
      for (const word of node.textContent.split(" ")) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + word.length);
        lines[word] = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
        at += word.length + 1;
      }
      return lines;
    }, id);
    for (const width of [320, 390]) {
      const english = await openPage({ viewport: { width, height: 844 } });
      assert.deepEqual(await linesOfWords(english.page, "language"), { "日本語": 1 }, `at ${width} px`);
      await english.context.close();
      const japanese = await openPage({ locale: "ja-JP", viewport: { width, height: 844 } });
      assert.deepEqual(await linesOfWords(japanese.page, "language"), { English: 1 }, `at ${width} px`);
      const title = await linesOfWords(japanese.page, "title");
      assert.deepEqual(title, { shadowbox: 1, "オプション": 1, "エクスプローラー": 1 }, `at ${width} px`);
      await japanese.context.close();
    }
  });

  test("fills the window with the drawing; screenshot; the time from a change to its drawing", async () => {
    const { page, context } = await openPage();
    await drawChoice(page, { f: 5, c: 2, b: 4 });
    // The drawing reaches across the sheet one way, and the sheet takes most of the window.
    const drawing = await page.locator("#drawing").boundingBox();
    const sheet = await page.locator("#sheet").boundingBox();
    const filled = Math.max(drawing.width / sheet.width, drawing.height / sheet.height);
    assert.ok(filled > 0.97, `drawing ${drawing.width}×${drawing.height} on a sheet ${sheet.width}×${sheet.height}`);
    assert.ok(sheet.width * sheet.height > 0.4 * 1280 * 800, `sheet ${sheet.width}×${sheet.height}`);
    await page.evaluate(() => document.activeElement.blur());
    fs.mkdirSync(path.dirname(screenshotPath), { recursive: true });
    await page.screenshot({ path: screenshotPath });

    // Fifty changes by the keyboard: blur up and down, each timed from the
    // input event to the new drawing's load.
    await page.evaluate(() => {
      window.changeTimes = [];
      let changed = 0;
      document.addEventListener("input", () => { changed = performance.now(); }, true);
      document.addEventListener("shadowbox-drawn", () => window.changeTimes.push(performance.now() - changed));
    });
    const blur = page.getByRole("slider", { name: LABELS.b });
    await blur.focus();
    for (let i = 0; i < 50; ++i) {
      const serial = await serialShown(page);
      await page.keyboard.press(i % 2 === 0 ? "ArrowLeft" : "ArrowRight");
      await waitForOutcome(page, serial, i % 2 === 0 ? "shadowbox.exe /f5 /c2" : "shadowbox.exe /f5 /c2 /b4");
    }
    const times = (await page.evaluate(() => window.changeTimes)).sort((a, b) => a - b);
    assert.equal(times.length, 50);
    const median = (times[24] + times[25]) / 2;
    const size = fs.statSync(pagePath).size;
    console.log(`change to drawing: median ${median.toFixed(1)} ms over 50 changes ` +
      `(fastest ${times[0].toFixed(1)}, slowest ${times[49].toFixed(1)}); page ${size} bytes`);
    await context.close();
  });
});
