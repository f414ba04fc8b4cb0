// The page's worker: it runs behind the module's script (ShadowboxModule) in
// one script, takes the page's requests one after the other and answers each
// with what the module made. Nothing here looks into the bytes it moves.
"use strict";

const shadowbox = ShadowboxModule();

shadowbox.then(
  (module) => postMessage({
    ready: true, optionWords: module.optionWords(), box: module.box(), notes: module.notes(),
    largestFile: module.largestFile(), lineLimit: module.lineLimit(),
  }),
  (error) => postMessage({ ready: false, error: String(error) }));

// The buffers of an outcome move to the page instead of being copied.
function buffersOf(outcome) {
  return [outcome.input, outcome.result, outcome.svg, outcome.err, outcome.out, outcome.notes,
    outcome.view && outcome.view.svg, outcome.view && outcome.view.notes].filter((bytes) => bytes).map((bytes) => bytes.buffer);
}

// What a request asks for: a box run; a file run, the file as it stands, or
// both; or only the option words of its settings.
function answer(module, request) {
  if (request.kind === "box") return module.exploreBox(request.values, request.width, request.height);
  const outcome = request.kind === "file" && request.run
    ? module.exploreFile(request.values, request.bytes)
    : { command: module.hostCommand(request.values) };
  if (request.kind === "file" && request.view) outcome.view = module.viewFile(request.bytes);
  return outcome;
}

onmessage = async (event) => {
  const request = event.data;
  const module = await shadowbox;
  try {
    const outcome = answer(module, request);
    postMessage({ id: request.id, outcome }, buffersOf(outcome));
  } catch (error) {
    postMessage({ id: request.id, error: String(error) });
  }
};
