// The option explorer's page: the controls, the labels in two languages, and
// the moving of bytes between the controls, the worker and the screen. The
// worker runs the tool compiled to WebAssembly; every record, option word
// and picture comes from there.
"use strict";

(() => {
  const TEXT = {
    en: {
      title: "shadowbox option explorer",
      switchTo: "日本語",
      switchLang: "ja",
      mode: "What to draw",
      modeBox: "A box",
      modeFile: "An exchange file",
      boxSize: "Box in drawing units",
      width: "Width",
      height: "Height",
      sizeHint: (low, high, least) => `${low} to ${high}. A box under ${least} is enlarged by the tool.`,
      fileLegend: "Exchange file",
      fileLabel: "Open an exchange file (vxk_temp.txt)",
      dropHint: "or drop it here",
      fileHint: (limit) => `The tool refuses a file of more than ${limit} lines. An empty or a binary file ` +
        "it does not refuse: with no picked range in it, it draws the enlarged box at the origin and delivers the result.",
      fileView: "Show",
      viewRun: "The tool's result on it",
      viewAsIs: "The file as it stands",
      viewBoth: "The file and the result side by side",
      inputTitle: "The file as it stands",
      resultTitle: "The tool's result",
      fileName: (name, size) => `${name}, ${size} bytes`,
      options: "Option words",
      defaults: "Back to the defaults",
      range: (low, high, fallback) => `${low} to ${high}, default ${fallback}`,
      noteSeparator: "; ",
      drawingHeading: "Drawing",
      commandLabel: "Option words to type into the host",
      copy: "Copy",
      copied: "Copied to the clipboard.",
      copyFailed: "Could not copy: select the words and copy them by hand.",
      statusLabel: "Status",
      statusDelivered: "the result was delivered",
      statusFailed: "failed: the exchange file still holds its input",
      running: "running…",
      messagesHeading: "Messages of the tool",
      notesHeading: "Message records in the result",
      notesHeadingFile: "Message records in the file",
      saveResult: "Download the result (vxk_temp.txt)",
      saveInput: "Download this box's exchange file (vxk_temp-input.txt)",
      saveSvg: "Download the drawing (SVG)",
      drawingAlt: (command) => `The drawing of ${command}`,
      noDrawing: "No drawing: the run failed, see its status and messages.",
      noFile: "Open an exchange file or drop it anywhere on the page.",
      starting: "Starting the tool…",
      broken: (error) => `The tool stopped in this browser: ${error}`,
      tooBig: (size, largest, limit) => `Nothing drawn: this file (${size}) is too big for this page, ` +
        `which takes files of up to ${largest}. (The tool itself refuses an exchange file of more ` +
        `than ${limit} lines, which no file of that size can stay under.)`,
      megabytes: (bytes) => `${(bytes / 1048576).toFixed(1)} MB`,
      sideNames: { width: "width", height: "height" },
      nothingDrawn: (side, low, high) => `Nothing drawn: the ${side} must be ${low} to ${high} drawing units.`,
      notRun: "not run",
      notRunAsIs: "not run: the file is shown as it stands",
      pickedLabel: "range picked in the host",
      legendLead: "Lines of this page, not of the result:",
      boxLabel: "box the tool drew",
      noRange: "This file picks no range: the tool drew the enlarged box at the origin, as it does for the host.",
      noRecords: "This file holds no drawing record: if it is the host's input, show the tool's result on it " +
        "to see what it draws.",
      skipped: (count, line) => `${count} record${count === 1 ? "" : "s"} that did not read ` +
        `${count === 1 ? "was" : "were"} skipped, the first on line ${line}.`,
      inputAlt: (name) => `The drawing records of ${name} as they stand`,
      noteMeanings: {
        enlarged: "(the box was made larger than the range picked; a larger range would have been better)",
      },
      // The tool's lines on standard error are English already.
      messageMeanings: {},
      units: (length) => `${length} drawing units`,
      unitsShort: "units",
      // The names of the option words, their notes and the frame styles'
      // names come with the option table from the module (wordsInEnglish).
      pens: ["black", "blue", "red", "magenta", "green", "cyan", "yellow", "white (drawn black)",
        "grey", "orange", "dark grey"],
    },
    ja: {
      title: "shadowbox オプション エクスプローラー",
      switchTo: "English",
      switchLang: "en",
      mode: "描くもの",
      modeBox: "箱",
      modeFile: "交換ファイル",
      boxSize: "箱の大きさ（図面単位）",
      width: "幅",
      height: "高さ",
      sizeHint: (low, high, least) => `${low}〜${high}。${least} より小さい箱はツールが拡大します。`,
      fileLegend: "交換ファイル",
      fileLabel: "交換ファイル（vxk_temp.txt）を開く",
      dropHint: "またはここにドロップ",
      fileHint: (limit) => `${limit} 行を超えるファイルはツールが断ります。空のファイルやバイナリー ファイルは断りません。` +
        "指定範囲がないので、原点に拡大した箱を描いて結果を渡します。",
      fileView: "表示",
      viewRun: "ツールの結果",
      viewAsIs: "ファイルそのまま",
      viewBoth: "ファイルと結果を並べて",
      inputTitle: "ファイルそのまま",
      resultTitle: "ツールの結果",
      fileName: (name, size) => `${name}（${size} バイト）`,
      options: "オプションワード",
      defaults: "既定値に戻す",
      range: (low, high, fallback) => `${low}〜${high}、既定値 ${fallback}`,
      noteSeparator: "。",
      drawingHeading: "図",
      commandLabel: "ホストに入力するオプションワード",
      copy: "コピー",
      copied: "クリップボードにコピーしました。",
      copyFailed: "コピーできませんでした。文字を選択して手でコピーしてください。",
      statusLabel: "終了コード",
      statusDelivered: "結果を渡しました",
      statusFailed: "失敗：交換ファイルは入力のままです",
      running: "実行中…",
      messagesHeading: "ツールのメッセージ",
      notesHeading: "結果のメッセージ レコード",
      notesHeadingFile: "ファイルのメッセージ レコード",
      saveResult: "結果をダウンロード（vxk_temp.txt）",
      saveInput: "この箱の交換ファイルをダウンロード（vxk_temp-input.txt）",
      saveSvg: "図をダウンロード（SVG）",
      drawingAlt: (command) => `${command} の図`,
      noDrawing: "図はありません：実行は失敗しました。終了コードとメッセージを見てください。",
      noFile: "交換ファイルを開くか、ページのどこかにドロップしてください。",
      starting: "ツールを起動しています…",
      broken: (error) => `このブラウザーでツールが止まりました：${error}`,
      tooBig: (size, largest, limit) => `描いていません：このファイル（${size}）はこのページには大きすぎます。` +
        `このページで開けるのは ${largest} までです（ツール自体も ${limit} 行を超える交換ファイルを` +
        "断ります。この大きさのファイルは必ず超えます）。",
      megabytes: (bytes) => `${(bytes / 1048576).toFixed(1)} MB`,
      sideNames: { width: "幅", height: "高さ" },
      nothingDrawn: (side, low, high) => `描いていません：${side}は ${low}〜${high} 図面単位にしてください。`,
      notRun: "実行していません",
      notRunAsIs: "実行していません：ファイルをそのまま表示しています",
      pickedLabel: "ホストで指定した範囲",
      legendLead: "このページの線（結果のレコードではありません）：",
      boxLabel: "ツールが描いた箱",
      noRange: "このファイルには指定範囲がありません：ツールはホストのときと同じく、原点に拡大した箱を描きました。",
      noRecords: "このファイルには図形レコードがありません。ホストの入力なら、ツールの結果を表示すると描くものが見えます。",
      skipped: (count, line) => `読めないレコード ${count} 件を飛ばしました（最初は ${line} 行目）。`,
      inputAlt: (name) => `${name} の図形レコード（そのまま）`,
      noteMeanings: {},
      // The tool's lines on standard error, which stay in English, by the
      // names the module gives them; `limit` is the most lines the tool takes.
      messageMeanings: {
        noRange: () => "（指定範囲なし：交換ファイルに角を示す hn レコードがないので、箱はこの行の座標に描きました。" +
          "ツールの結果には hn レコードがありません。ツールを自分の結果にもう一度実行しませんでしたか？）",
        overLimit: (limit) => `（ファイルを断りました：${limit} 行を超えています）`,
        overLimitAdvice: (limit) => `（交換ファイルは元のままです：ツールが読むのは ${limit} 行までで、長い行は数行に数えます。` +
          "図面のもっと小さい部分を指定して、コマンドをもう一度実行してください。）",
      },
      units: (length) => `${length} 図面単位`,
      unitsShort: "単位",
      options_f: "枠のスタイル",
      options_c: "影の濃さ",
      options_b: "ぼかし",
      options_d: "影の深さ",
      options_o: "箱と影のすき間",
      options_g: "外側の枠線のペン",
      options_h: "内側の枠線のペン",
      notes_c: "5 が最も濃い",
      notes_b: "1 はぼかしなし",
      notes_d: "n × 0.8 単位",
      notes_o: "n × 0.2 単位",
      notes_h: "スタイル 3・4・5",
      styles: ["なし", "一重", "角丸", "二重", "三重", "二重角丸", "留め継ぎの二重"],
      pens: ["黒", "青", "赤", "マゼンタ", "緑", "シアン", "黄", "白（黒で表示）", "灰", "橙", "濃い灰"],
    },
  };

  const $ = (id) => document.getElementById(id);
  const shiftJis = new TextDecoder("shift_jis");
  const utf8 = new TextDecoder("utf-8");

  // The language chosen with the button, kept for the next visit; a browser
  // that keeps nothing for a page opened from disk leaves the choice to the
  // browser's language.
  const LANGUAGE_KEY = "shadowbox-explorer-language";

  function storedLanguage() {
    try {
      const language = localStorage.getItem(LANGUAGE_KEY);
      return Object.hasOwn(TEXT, language) ? language : null;
    } catch {
      return null;
    }
  }

  function storeLanguage(language) {
    try {
      localStorage.setItem(LANGUAGE_KEY, language);
    } catch {
      // Not kept: the page still switches.
    }
  }

  const state = {
    language: storedLanguage() ||
      ((navigator.languages || [navigator.language]).some((l) => /^ja\b/i.test(l)) ? "ja" : "en"),
    mode: "box",
    fileView: "run", // what a file shows: "run" (the tool's result), "as-is", or "both"
    table: null,    // the option words, from the module
    box: null,      // the box's default and accepted sides, from the module
    notes: new Map(), // the message records the page explains, by their text: their names
    messages: [],   // [name, opening] of the tool's lines on standard error that the page explains
    controls: [],   // one control per option word, in the table's order
    file: null,     // {name, bytes} of the exchange file opened
    outcomes: { box: null, file: null },
    view: null,     // {view, serial}: the file opened, drawn as it stands
    running: { box: false, file: false },
    words: null,    // {key, command}: the words of the newest settings the module answered for
    copied: null,   // {kind, command}: what Copy did, and with which words
    serial: 0,
  };

  const text = () => TEXT[state.language];

  // The name the box's exchange file is downloaded under: not the host's,
  // which the result keeps, so that the two are told apart.
  const INPUT_DOWNLOAD_NAME = "vxk_temp-input.txt";
  // ---- the worker ----

  const workerUrl = URL.createObjectURL(new Blob(
    [$("module-source").textContent, "\n", $("worker-source").textContent],
    { type: "text/javascript" }));

  // Runs requests in a worker of its own, one at a time: a request made while
  // another runs waits, and only the newest waiting one is kept.
  class Runner {
    constructor(onReady, onOutcome) {
      this.onReady = onReady;
      this.onOutcome = onOutcome;
      this.nextId = 1;
      this.start();
    }

    start() {
      this.ready = false;
      this.busy = null;
      try {
        this.worker = new Worker(workerUrl);
      } catch (error) {
        this.worker = { terminate() {}, postMessage() {} };
        setTimeout(() => this.failed(String(error)));
        return;
      }
      this.worker.onmessage = (event) => this.received(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        this.failed(event.message || "the worker stopped");
        // A worker that had started may be left in any state; one that could
        // not start would fail again.
        if (this.ready) this.restart();
      };
    }

    // Drops what runs now (a long file) and starts a fresh worker.
    restart() {
      this.worker.terminate();
      const waiting = this.waiting;
      this.start();
      this.waiting = waiting;
    }

    submit(request) {
      this.waiting = { ...request, id: this.nextId++ };
      this.pump();
    }

    pump() {
      if (!this.ready || this.busy || !this.waiting) return;
      this.busy = this.waiting;
      this.waiting = null;
      const transfer = this.busy.bytes ? [this.busy.bytes.buffer] : [];
      this.worker.postMessage(this.busy, transfer);
    }

    received(message) {
      if ("ready" in message) {
        if (!message.ready) return this.failed(message.error);
        this.ready = true;
        this.onReady(message);
        return this.pump();
      }
      const request = this.busy;
      this.busy = null;
      if (message.error) {
        // The module may be left in any state after an error: start afresh.
        this.onOutcome(request, null, message.error);
        this.restart();
        return;
      }
      if (!this.waiting) this.onOutcome(request, message.outcome, null);
      this.pump();
    }

    failed(error) {
      const request = this.busy;
      this.busy = null;
      this.onOutcome(request, null, error);
    }
  }

  // ---- the controls ----

  function optionHint(word) {
    const t = text();
    const note = t[`notes_${word.letter}`];
    const range = t.range(word.low, word.high, valueText(word, word.fallback));
    return note ? `${range}${t.noteSeparator}${note}` : range;
  }

  function valueText(word, value) {
    const t = text();
    if (word.values) return `${value} ${t.styles[value]}`;
    if (word.letter === "g" || word.letter === "h") return `${value} ${t.pens[value]}`;
    return String(value);
  }

  // The English words of the controls as the module's option table has them;
  // the Japanese ones are this page's translations.
  function wordsInEnglish(table) {
    for (const word of table) {
      TEXT.en[`options_${word.letter}`] = word.label;
      if (word.note) TEXT.en[`notes_${word.letter}`] = word.note;
      if (word.values) TEXT.en.styles = word.values;
    }
  }

  function buildControls() {
    const place = $("options");
    place.textContent = "";
    state.controls = state.table.map((word) => {
      const row = document.createElement("div");
      row.className = "option";
      const id = `option-${word.letter}`;
      const label = document.createElement("label");
      label.htmlFor = id;
      const name = document.createElement("span");
      const letter = document.createElement("span");
      letter.className = "word";
      // Held to the name's last word: the letter never wraps onto a line of its own.
      letter.textContent = `\u00a0/${word.letter}`;
      label.append(name, letter);
      const shown = document.createElement("output");
      shown.htmlFor = id;
      const hint = document.createElement("p");
      hint.className = "hint";
      hint.id = `${id}-hint`;

      let input;
      if (word.values) {
        input = document.createElement("select");
        for (let v = word.low; v <= word.high; ++v) input.append(new Option("", String(v)));
      } else {
        input = document.createElement("input");
        input.type = "range";
        input.min = String(word.low);
        input.max = String(word.high);
        input.step = "1";
      }
      input.id = id;
      input.name = word.letter;
      input.value = String(word.fallback);
      input.setAttribute("aria-describedby", hint.id);
      input.addEventListener("input", () => { showValue(control); changed(); });
      row.append(label, shown, input, hint);
      place.append(row);
      const control = { word, row, name, shown, input, hint };
      return control;
    });
  }

  function showValue(control) {
    const value = Number(control.input.value);
    const shown = valueText(control.word, value);
    control.shown.value = shown;
    if (control.input.type === "range") control.input.setAttribute("aria-valuetext", shown);
    control.row.classList.toggle("changed", value !== control.word.fallback);
  }

  function values() {
    return state.controls.map((control) => Number(control.input.value));
  }

  // The side out of the accepted ones ("width" or "height"), or null.
  function sideOutOfRange() {
    for (const side of ["width", "height"]) {
      const input = $(side);
      if (!input.checkValidity() || input.value === "") return side;
    }
    return null;
  }

  function boxSides() {
    if (sideOutOfRange()) return null;
    return { width: Number($("width").value), height: Number($("height").value) };
  }

  // ---- the labels ----

  function applyLanguage() {
    const t = text();
    document.documentElement.lang = state.language;
    document.title = t.title;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = t[element.dataset.text];
    }
    const toggle = $("language");
    toggle.textContent = t.switchTo;
    toggle.lang = t.switchLang;
    if (state.box) {
      const least = `${state.box.leastWidth} × ${state.box.leastHeight}`;
      $("size-hint").textContent = t.sizeHint(state.box.smallest, state.box.largest, least);
    }
    $("file-hint").textContent = state.lineLimit ? t.fileHint(state.lineLimit) : "";
    for (const control of state.controls) {
      control.name.textContent = t[`options_${control.word.letter}`];
      control.hint.textContent = optionHint(control.word);
      if (control.input.tagName === "SELECT") {
        for (const option of control.input.options) option.textContent = valueText(control.word, Number(option.value));
      }
      showValue(control);
    }
    showFileName();
    show();
  }

  function showFileName() {
    $("file-name").textContent = state.file ? text().fileName(state.file.name, state.file.bytes.length) : "";
  }

  // ---- running ----

  // The settings as one string, to tell whether words were made for them.
  const settingsKey = (settings) => settings.join(" ");

  // What a file shows: the tool's result on it, the file as it stands, or both.
  function fileShows() {
    return { result: state.fileView !== "as-is", input: state.fileView !== "run" };
  }

  function changed() {
    if (!state.table) return;
    showCommand();
    runBox();
    // The file as it stands does not change with the words.
    if (state.file && fileShows().result) runFile();
  }

  function runBox() {
    const sides = boxSides();
    if (!sides) {
      // Nothing is drawn of a box out of range: a run still under way is
      // of no use either. The words of the settings still are.
      state.running.box = false;
      state.serial += 1;
      state.outcomes.box = { outOfRange: sideOutOfRange(), serial: state.serial };
      boxRunner.submit({ kind: "words", values: values() });
      if (state.mode === "box") show();
      return;
    }
    state.running.box = true;
    boxRunner.submit({ kind: "box", values: values(), ...sides });
  }

  // Runs the tool on the file opened, or draws the file as it stands, or
  // both, as the file's view asks; the file as it stands is drawn once.
  function runFile() {
    if (state.file.bytes.length > state.largestFile) {
      state.running.file = false;
      state.serial += 1;
      state.outcomes.file = { tooBig: state.file.bytes.length, serial: state.serial };
      if (state.mode === "file") show();
      return;
    }
    const shows = fileShows();
    const request = { kind: "file", values: values(), run: shows.result, view: shows.input && !state.view };
    if (!request.run && !request.view) return;
    state.running.file = true;
    // The page keeps its copy of the file for the next run; the worker gets one.
    fileRunner.submit({ ...request, bytes: state.file.bytes.slice() });
    if (state.mode === "file") showRunning();
  }

  function ready(message) {
    if (state.table) return;
    state.table = message.optionWords;
    state.box = message.box;
    wordsInEnglish(state.table);
    state.largestFile = message.largestFile;
    state.lineLimit = message.lineLimit;
    for (const [name, bytes] of Object.entries(message.notes)) state.notes.set(shiftJis.decode(bytes), name);
    state.messages = Object.entries(message.messages);
    for (const side of ["width", "height"]) {
      const input = $(side);
      input.min = String(message.box.smallest);
      input.max = String(message.box.largest);
      input.value = String(message.box[side]);
    }
    buildControls();
    applyLanguage();
    changed();
  }

  // Every outcome shown gets the next serial number: the status carries the
  // newest, the drawing the one it was made for (the browser tests wait for them).
  function outcomeOf(kind) {
    return (request, outcome, error) => {
      if (outcome && request && settingsKey(request.values) === settingsKey(values())) {
        state.words = { key: settingsKey(request.values), command: outcome.command };
        showCommand();
      }
      if (request && request.kind === "words") return;
      // A box gone out of range since keeps showing why nothing is drawn.
      if (kind === "box" && !boxSides()) return;
      state.running[kind] = false;
      state.serial += 1;
      if (outcome && outcome.view) state.view = { view: outcome.view, serial: state.serial };
      // A reply that only drew the file as it stands leaves the run shown before.
      if (!outcome || outcome.status !== undefined) {
        state.outcomes[kind] = { request, outcome, error, serial: state.serial };
      }
      if (state.mode === kind) show();
    };
  }

  const boxRunner = new Runner(ready, outcomeOf("box"));
  const fileRunner = new Runner(() => {}, outcomeOf("file"));

  async function openFile(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    state.file = { name: file.name, bytes };
    state.outcomes.file = null;
    state.view = null;
    showFileName();
    setMode("file");
    // A run of an earlier file is of no use any more.
    if (fileRunner.busy) fileRunner.restart();
    if (state.table) runFile();
  }

  // ---- showing ----

  // The two places a drawing goes: the tool's result (or the box's), and the
  // file as it stands, beside it or alone.
  const panes = {
    result: paneOf("", "result-pane"),
    input: paneOf("input-", "input-pane"),
  };

  function paneOf(prefix, id) {
    return {
      element: $(id), sheet: $(`${prefix}sheet`), image: $(`${prefix}drawing`), picked: $(`${prefix}picked`),
      boxOutline: $(`${prefix}box`), placeholder: $(`${prefix}placeholder`), scale: $(`${prefix}scale`),
      scaleBar: $(`${prefix}scale-bar`), scaleLabel: $(`${prefix}scale-label`),
      url: null, picture: null, range: null, box: null, empty: false,
      shown: null, loaded: null, pending: null, // the SVG loading, the one loaded, and what it is shown for
    };
  }

  function showRunning() {
    $("status").value = text().running;
  }

  // The words of the settings as the module made them. Until the words of
  // the newest settings are back, there is nothing to copy; "Copied" speaks
  // of the words shown when the button was pressed.
  function showCommand() {
    const current = state.words && state.words.key === settingsKey(values());
    const command = state.words ? state.words.command : "shadowbox.exe";
    if (state.copied && (!current || state.copied.command !== command)) state.copied = null;
    $("command").value = command;
    $("copy").disabled = !current;
    $("copied").textContent = state.copied ? text()[state.copied.kind] : "";
  }

  function show() {
    const t = text();
    const entry = state.outcomes[state.mode];
    const outcome = entry && entry.outcome;
    const shows = state.mode === "file" ? fileShows() : { result: true, input: false };
    const command = outcome ? outcome.command : $("command").value;
    showCommand();
    panes.result.element.hidden = !shows.result;
    panes.input.element.hidden = !shows.input;
    $("result-title").hidden = $("input-title").hidden = !(shows.result && shows.input);
    const reason = whyNothingIsDrawn(entry);
    const notes = [];
    if (shows.result) {
      if (reason) showPlaceholder(panes.result, reason);
      else if (outcome && outcome.svg.length > 0) {
        showDrawing(panes.result, outcome.svg, t.drawingAlt(command), entry.serial, {
          picked: outcome.picked.picked ? outcome.picked : null, box: outcome.box.drawn ? outcome.box : null,
          command,
        });
        if (!outcome.picked.picked) notes.push(t.noRange);
      } else if (outcome) showPlaceholder(panes.result, t.noDrawing);
      else showPlaceholder(panes.result, t.running);
    }
    if (shows.input) {
      const view = state.view && state.view.view;
      if (reason) showPlaceholder(panes.input, reason);
      else if (view) {
        showDrawing(panes.input, view.svg, t.inputAlt(state.file.name), state.view.serial,
          { picked: view.picked.picked ? view.picked : null, empty: view.shapes === 0 });
        // Beside the result, the input's lack of drawing records is plain.
        if (view.shapes === 0 && !shows.result) notes.push(t.noRecords);
        if (view.malformed > 0) notes.push(t.skipped(view.malformed, view.firstMalformedLine));
      } else showPlaceholder(panes.input, t.running);
    }
    // A pane that now draws nothing leaves the view to the other.
    fitPanes();
    $("figure-note").textContent = notes.join(" ");
    $("notes-heading").textContent = shows.result ? t.notesHeading : t.notesHeadingFile;
    const viewSerial = shows.input && state.view ? state.view.serial : 0;
    $("status").dataset.serial = String(Math.max(entry ? entry.serial : 0, viewSerial));
    const run = shows.result && outcome;
    if (run) {
      $("status").value = `${outcome.status}: ${outcome.status === 0 ? t.statusDelivered : t.statusFailed}`;
      showMessages(shiftJis.decode(outcome.err));
      $("notes").textContent = explainedNotes(shiftJis.decode(outcome.notes));
    } else {
      $("messages").textContent = "";
      // The file alone: the messages that it holds itself.
      const view = !shows.result && !whyNothingIsDrawn(entry) && state.view && state.view.view;
      $("notes").textContent = view ? explainedNotes(shiftJis.decode(view.notes)) : "";
      const notRun = entry && (entry.outOfRange || entry.tooBig);
      $("status").value = notRun ? t.notRun : !shows.result && state.file ? t.notRunAsIs : "";
    }
    // A file may take a while; a box is drawn at once and keeps its status.
    if (state.mode === "file" && state.running.file) showRunning();
    // The result is offered only when the tool delivered it: after a failure
    // the exchange file still holds the input.
    $("save-result").disabled = !run || outcome.status !== 0;
    $("save-svg").disabled = !svgShown();
    $("save-input").hidden = state.mode !== "box";
    $("save-input").disabled = !outcome;
  }

  // Why the current mode draws nothing, or null.
  function whyNothingIsDrawn(entry) {
    const t = text();
    if (entry && entry.outOfRange) {
      return t.nothingDrawn(t.sideNames[entry.outOfRange], state.box.smallest, state.box.largest);
    }
    if (entry && entry.tooBig) {
      return t.tooBig(t.megabytes(entry.tooBig), t.megabytes(state.largestFile), state.lineLimit);
    }
    if (entry && entry.error) return t.broken(entry.error);
    if (!state.table) return t.starting;
    if (state.mode === "file" && !state.file) return t.noFile;
    return null;
  }

  // The SVG that "Download the drawing" saves: the result's, or the file's
  // as it stands when only that is shown and it draws anything (as
  // shadowbox-preview writes no picture of a file with no drawing record).
  function svgShown() {
    if (state.mode === "file" && !fileShows().result) {
      const view = state.view && !whyNothingIsDrawn(state.outcomes.file) && state.view.view;
      return view && view.shapes > 0 ? view.svg : null;
    }
    const outcome = currentOutcome();
    return outcome && outcome.svg.length > 0 ? outcome.svg : null;
  }

  // The tool's lines on standard error as it wrote them, each known one
  // followed by its meaning in the page's language where that is not the
  // line's own.
  function showMessages(err) {
    const place = $("messages");
    place.textContent = "";
    const meanings = text().messageMeanings;
    for (const piece of err.split(/(?<=\n)/)) {
      const line = piece.endsWith("\n") ? piece.slice(0, -1) : piece;
      place.append(line);
      const known = state.messages.find(([, opening]) => line.startsWith(`${opening}:`));
      const meaning = known && meanings[known[0]];
      if (meaning) {
        const gloss = document.createElement("span");
        gloss.className = "gloss";
        gloss.textContent = `  ${meaning(state.lineLimit)}`;
        place.append(gloss);
      }
      if (line !== piece) place.append("\n");
    }
  }

  // The message records, each known one followed by its meaning in the
  // page's language where the record's own text is in another.
  function explainedNotes(notes) {
    const meanings = text().noteMeanings;
    return notes.split("\n").map((line) => {
      const meaning = meanings[state.notes.get(line)];
      return meaning ? `${line}  ${meaning}` : line;
    }).join("\n");
  }

  function showPlaceholder(pane, message) {
    const image = pane.image;
    image.hidden = true;
    image.onload = null;
    image.removeAttribute("src");
    image.alt = "";
    delete image.dataset.command;
    delete image.dataset.serial;
    pane.placeholder.textContent = message;
    pane.placeholder.hidden = false;
    pane.picked.hidden = true;
    pane.boxOutline.hidden = true;
    pane.scale.hidden = true;
    if (pane.url) URL.revokeObjectURL(pane.url);
    pane.url = null;
    pane.shown = pane.loaded = null;
  }

  // Draws `svg` in `pane` (loaded once: it may be drawn again for a later
  // outcome or a new language); `picked` is the range to outline and `box`
  // the box the tool drew, each null for none, and `empty` tells a picture
  // with no shape in it. The drawing's serial and command are set once its
  // picture has loaded.
  function showDrawing(pane, svg, alt, serial, { picked, box = null, command, empty = false }) {
    pane.pending = { serial, picked, box, command, empty };
    pane.image.alt = alt;
    if (pane.loaded === svg) {
      drawn(pane);
      return;
    }
    if (pane.shown === svg) return;
    pane.shown = svg;
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const previous = pane.url;
    pane.url = url;
    const picture = pictureSize(svg);
    pane.image.onload = () => {
      pane.picture = picture;
      pane.loaded = svg;
      if (previous) URL.revokeObjectURL(previous);
      pane.image.hidden = false;
      pane.placeholder.hidden = true;
      drawn(pane);
      const { command, serial } = pane.pending;
      document.dispatchEvent(new CustomEvent("shadowbox-drawn", { detail: { command, serial } }));
    };
    pane.image.src = url;
  }

  function drawn(pane) {
    const { serial, picked, box, command, empty } = pane.pending;
    const image = pane.image;
    pane.range = picked;
    pane.box = box;
    pane.empty = empty;
    fitPanes();
    if (command) image.dataset.command = command;
    else delete image.dataset.command;
    image.dataset.serial = String(serial);
  }

  // The picture's size in pixels and its view box in drawing units, as the
  // SVG's root element gives them.
  function pictureSize(svg) {
    const head = utf8.decode(svg.subarray(0, 400));
    const number = (name) => Number((head.match(new RegExp(` ${name}="([^"]*)"`)) || [])[1]);
    const view = ((head.match(/ viewBox="([^"]*)"/) || [])[1] || "").split(/\s+/).map(Number);
    return { width: number("width"), height: number("height"), viewX: view[0], viewY: view[1], viewWidth: view[2] };
  }

  // A rectangle given by two corners in drawing units, in any order, in the
  // picture's view box (y flipped: drawing units grow upward), or null for none.
  function inView(corners) {
    if (!corners) return null;
    return {
      x: Math.min(corners.x1, corners.x2), y: -Math.max(corners.y1, corners.y2),
      width: Math.abs(corners.x2 - corners.x1), height: Math.abs(corners.y2 - corners.y1),
    };
  }

  // The picture's view box, in view box units.
  function viewOf(picture) {
    return { x: picture.viewX, y: picture.viewY, width: picture.viewWidth,
      height: picture.viewWidth * picture.height / picture.width };
  }

  // The smallest rectangle round all of `areas`, or null for none.
  function union(areas) {
    if (areas.length === 0) return null;
    const left = Math.min(...areas.map((a) => a.x));
    const top = Math.min(...areas.map((a) => a.y));
    const right = Math.max(...areas.map((a) => a.x + a.width));
    const bottom = Math.max(...areas.map((a) => a.y + a.height));
    return { x: left, y: top, width: right - left, height: bottom - top };
  }

  // What a pane holds, in view box units: its picture where it draws
  // anything (a file with no drawing record gets a view box round the
  // origin that holds nothing), and the picked range and the box the tool
  // drew, each with a margin of a twentieth round it. With the default frame
  // the box is white on white and its upper and left edges stand beyond the
  // shadow, so the outlines may stand beyond the picture.
  function heldAreas(pane) {
    const areas = pane.empty ? [] : [viewOf(pane.picture)];
    for (const outlined of [inView(pane.range), inView(pane.box)].filter(Boolean)) {
      const margin = Math.max(outlined.width, outlined.height) / 20;
      areas.push({ x: outlined.x - margin, y: outlined.y - margin,
        width: outlined.width + 2 * margin, height: outlined.height + 2 * margin });
    }
    return areas;
  }

  // The panes showing a picture, with room to draw it in.
  function panesToFit() {
    return Object.values(panes).filter((pane) => {
      const picture = pane.picture;
      return !pane.element.hidden && !pane.image.hidden && picture && picture.width > 0 &&
        picture.height > 0 && picture.viewWidth > 0 && pane.sheet.clientWidth > 0;
    });
  }

  // Every pane shown on one scale and one view box, the union of what each
  // holds, as large as the smallest sheet allows, with its picked range and
  // the box the tool drew outlined, and a scale bar of a round length that is
  // about a fifth of the width shown. Side by side, the file and the result
  // then line up: a range stands at the same place on both sheets. The
  // outlines are named in the legend below the sheets, so that no word
  // stands over a drawing.
  function fitPanes() {
    const fitted = panesToFit();
    // The legend and the scale bars first: the sheets are measured without their room.
    showLegend(fitted);
    if (fitted.length === 0) return;
    for (const pane of fitted) pane.scale.hidden = false;
    const area = union(fitted.flatMap(heldAreas)) || viewOf(fitted[0].picture);
    const pixelsPerUnit = Math.min(...fitted.map((pane) =>
      Math.min(pane.sheet.clientWidth / area.width, pane.sheet.clientHeight / area.height)));
    const length = roundLength(area.width / 5);
    for (const pane of fitted) place(pane, area, pixelsPerUnit, length);
  }

  // The legend names the outlines that the panes shown draw.
  function showLegend(fitted) {
    const picked = fitted.some((pane) => pane.range);
    const box = fitted.some((pane) => pane.box);
    $("legend-picked").hidden = !picked;
    $("legend-box").hidden = !box;
    $("legend").hidden = !picked && !box;
  }

  // Places the pane's picture, outlines and scale bar: `area` (view box
  // units) centred on the sheet at `pixelsPerUnit`.
  function place(pane, area, pixelsPerUnit, length) {
    const sheet = pane.sheet;
    const originX = (sheet.clientWidth - area.width * pixelsPerUnit) / 2 - area.x * pixelsPerUnit;
    const originY = (sheet.clientHeight - area.height * pixelsPerUnit) / 2 - area.y * pixelsPerUnit;
    const put = (element, { x, y, width, height }) => {
      element.style.left = `${originX + x * pixelsPerUnit}px`;
      element.style.top = `${originY + y * pixelsPerUnit}px`;
      element.style.width = `${width * pixelsPerUnit}px`;
      element.style.height = `${height * pixelsPerUnit}px`;
    };
    put(pane.image, viewOf(pane.picture));
    outline(pane.picked, pane.range, "range", put);
    outline(pane.boxOutline, pane.box, "box", put);
    pane.scaleBar.style.width = `${length * pixelsPerUnit}px`;
    pane.scaleLabel.textContent = text().units(length);
  }

  // Shows `element` round `corners`, or hides it for none; its data
  // attribute `name` gives the corners as x1 y1 x2 y2 in drawing units.
  function outline(element, corners, name, put) {
    const shown = inView(corners);
    element.hidden = !shown;
    if (!shown) {
      delete element.dataset[name];
      return;
    }
    put(element, shown);
    element.dataset[name] = [corners.x1, corners.y1, corners.x2, corners.y2].join(" ");
  }

  function roundLength(about) {
    const decade = 10 ** Math.floor(Math.log10(about));
    const step = [1, 2, 5, 10].find((s) => s * decade >= about / 1.6) || 10;
    return Number((step * decade).toPrecision(1));
  }

  // On a narrow screen the words and the drawing stay at the top of the
  // window: a control scrolled into view (by the keyboard, say) is kept clear
  // of them.
  function keepControlsClearOfPinned() {
    const pinned = $("pinned");
    const held = getComputedStyle(pinned).position === "sticky";
    document.documentElement.style.scrollPaddingTop = held ? `${pinned.offsetHeight}px` : "";
  }

  // ---- the user's actions ----

  function setMode(mode) {
    state.mode = mode;
    for (const radio of document.querySelectorAll('input[name="mode"]')) radio.checked = radio.value === mode;
    $("box-size").hidden = mode !== "box";
    $("file-pick").hidden = mode !== "file";
    show();
  }

  function setFileView(view) {
    state.fileView = view;
    for (const radio of document.querySelectorAll('input[name="file-view"]')) radio.checked = radio.value === view;
    if (state.file && state.table) runFile();
    show();
  }

  function save(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function currentOutcome() {
    const entry = state.outcomes[state.mode];
    return entry && entry.outcome;
  }

  async function copyCommand() {
    const command = $("command").value;
    const copied = (kind) => {
      if ($("command").value !== command) return;
      state.copied = { kind, command };
      showCommand();
    };
    try {
      await navigator.clipboard.writeText(command);
      copied("copied");
    } catch {
      const range = document.createRange();
      range.selectNodeContents($("command"));
      const selection = getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      copied(document.execCommand("copy") ? "copied" : "copyFailed");
    }
  }

  function resetOptions() {
    for (const control of state.controls) {
      control.input.value = String(control.word.fallback);
      showValue(control);
    }
    changed();
  }

  function wire() {
    $("language").addEventListener("click", () => {
      state.language = text().switchLang;
      storeLanguage(state.language);
      applyLanguage();
    });
    for (const radio of document.querySelectorAll('input[name="mode"]')) {
      radio.addEventListener("change", () => setMode(radio.value));
    }
    for (const radio of document.querySelectorAll('input[name="file-view"]')) {
      radio.addEventListener("change", () => setFileView(radio.value));
    }
    $("width").addEventListener("input", runBox);
    $("height").addEventListener("input", runBox);
    $("choices").addEventListener("submit", (event) => event.preventDefault());
    $("defaults").addEventListener("click", resetOptions);
    $("copy").addEventListener("click", copyCommand);
    $("file").addEventListener("change", () => openFile($("file").files[0]));
    $("save-result").addEventListener("click", () => {
      const outcome = currentOutcome();
      // Under the name the run left it with, the host's.
      if (outcome && outcome.status === 0) save(outcome.result, outcome.resultName, "text/plain");
    });
    $("save-input").addEventListener("click", () => {
      const outcome = currentOutcome();
      // Beside the result, under a name of its own.
      if (outcome) save(outcome.input, INPUT_DOWNLOAD_NAME, "text/plain");
    });
    $("save-svg").addEventListener("click", () => {
      const svg = svgShown();
      if (svg) save(svg, "shadowbox.svg", "image/svg+xml");
    });

    // A file dropped anywhere is opened, never shown by the browser instead.
    const drop = $("drop");
    document.addEventListener("dragover", (event) => {
      event.preventDefault();
      drop.classList.add("over");
    });
    document.addEventListener("dragleave", (event) => {
      if (!event.relatedTarget) drop.classList.remove("over");
    });
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      drop.classList.remove("over");
      const file = event.dataTransfer && event.dataTransfer.files[0];
      if (file) openFile(file);
    });
    for (const pane of Object.values(panes)) new ResizeObserver(fitPanes).observe(pane.sheet);
    new ResizeObserver(keepControlsClearOfPinned).observe($("pinned"));
  }

  wire();
  applyLanguage();
})();
