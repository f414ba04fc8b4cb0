// The headless Chromium that every browser test of the page runs in: the
// browser named by SHADOWBOX_CHROMIUM, or else chromium or chromium-browser
// on PATH, started with nothing that reaches for the network.
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`none of ${names.join(", ")} on PATH; set SHADOWBOX_CHROMIUM`);
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.SHADOWBOX_CHROMIUM || findOnPath(["chromium", "chromium-browser"]),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}
