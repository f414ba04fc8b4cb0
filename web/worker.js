// The page's worker: it runs behind the module's script (ShadowboxModule) in
// one script, takes the page's requests one after the other and answers each
// with what the module made. Nothing here looks into the bytes it moves.
"use strict";

const shadowbox = ShadowboxModule();

shadowbox.then(
  (module) => postMessage({
    ready: true, optionWords: module.optionWords(), box: module.box(), notes: module.notes(),
    largestFile: module.largestFile(),
  }),
  (error) => postMessage({ ready: false, error: String(error) }));

// The buffers of an outcome move to the page instead of being copied.
function buffersOf(outcome) {
  return [outcome.input, outcome.result, outcome.svg, outcome.err, outcome.out, outcome.notes]
    .map((bytes) => bytes.buffer);
}

onmessage = async (event) => {
  const request = event.data;
  const module = await shadowbox;
  try {
    const outcome = request.kind === "box"
      ? module.exploreBox(request.values, request.width, request.height)
      : module.exploreFile(request.values, request.bytes);
    postMessage({ id: request.id, outcome }, buffersOf(outcome));
  } catch (error) {
    postMessage({ id: request.id, error: String(error) });
  }
};
