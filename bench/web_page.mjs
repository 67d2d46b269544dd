// The browser build's figures in headless Chromium, on a local server: page load to the
// first drawn frame (navigation start to the end of the frame callback that drew it) and
// the frame times of the scripted drive (index.html?bench=N, as --bench-frames N).
//
//   node bench/web_page.mjs SITE_DIR FRAMES       prints "first frame after X ms" and
//                                                 the drive's "bench: ..." line
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const puppeteer = createRequire(path.join(root, "tests/web/package.json"))("puppeteer-core");
const [site, frames] = [path.resolve(process.argv[2] || "build/web"), parseInt(process.argv[3] || "600", 10)];

const server = spawn("python3", [path.join(root, "scripts/serve-web.py"), "--quiet", "--port", "0", site],
                     { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve, reject) => {
  let text = "";
  server.stdout.on("data", (d) => { text += d; const m = text.match(/on (http:\/\/127\.0\.0\.1:\d+\/)/); if (m) resolve(m[1]); });
  setTimeout(() => reject(new Error("the server did not start")), 10000);
});
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=1280,720", "--mute-audio"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.HR_CHROMIUM || "/usr/bin/chromium", headless: true, args });
let code = 0;
try {
  const load = await browser.newPage();
  await load.setViewport({ width: 1280, height: 720 });
  await load.goto(url, { waitUntil: "load" });
  await load.waitForFunction(() => window.Module && Module.hrFirstFrameMs, { timeout: 30000 });
  console.log(`first frame after ${(await load.evaluate(() => Module.hrFirstFrameMs)).toFixed(0)} ms`);
  await load.close();

  const drive = await browser.newPage();
  await drive.setViewport({ width: 1280, height: 720 });
  drive.on("console", (m) => { if (m.text().startsWith("bench")) console.log(m.text()); });
  await drive.goto(url + "?bench=" + frames, { waitUntil: "load" });
  await drive.waitForFunction(() => window.Module && Module.hrBenchDone, { timeout: 600000, polling: 500 });
  const gl = await drive.evaluate(() => {
    const g = document.createElement("canvas").getContext("webgl2");
    const i = g && g.getExtension("WEBGL_debug_renderer_info");
    return i ? g.getParameter(i.UNMASKED_RENDERER_WEBGL) : "?";
  });
  console.log(`bench renderer: ${gl};`);
} catch (e) {
  console.error("web_page.mjs:", e.message);
  code = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(code);
