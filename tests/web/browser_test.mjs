// The browser build in headless Chromium (Debian's, driven through the DevTools protocol
// by puppeteer-core), on its own local server: the page loads, the start-up picture and
// then the menu are drawn (pixels checked by their numbers), RATE US opens its page in a
// new tab with noopener, the settings panel opens with a tap on SETTINGS, fits the canvas
// and sets the renderer's quality, F1 shows the key list, taps go through the garage to
// pick level 1, the level starts, a
// touch on the pedal while another finger turns the wheel moves the bus, tilting the
// phone steers, the pause key and a lost focus pause the level, and the coins, the bought
// bus, the opened levels and the quality chosen survive a reload. Then: a second tab is
// told the game is open elsewhere, an unreadable save is kept aside under another key
// while the game starts afresh, and on a phone's screen (2340x1080) the settings panel
// still fits, its buttons a finger high.
//
// HR_WEB_SHOTS=DIR keeps pictures of the level and of the settings panel there.
//
//   node tests/web/browser_test.mjs [SITE_DIR]      (default build/web)
//   HR_CHROMIUM=/path/to/chromium overrides the browser.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const site = path.resolve(process.argv[2] || path.join(root, "build/web"));
const chromium = process.env.HR_CHROMIUM || "/usr/bin/chromium";
const width = 1280, height = 720;
const grant = 5242880, bus_price = 3000;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function start_server() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts/serve-web.py"), "--quiet", "--port", "0", site],
                         { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error(`the server stopped (${code})`)));
    setTimeout(() => reject(new Error("the server did not start")), 10000);
  });
}

// The canvas as numbers: [r, g, b] at a point, and the share of pixels of a region that
// pass a test.
async function pixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const t = document.createElement("canvas");
    t.width = c.width, t.height = c.height;
    const g = t.getContext("2d");
    g.drawImage(c, 0, 0);
    const d = g.getImageData(0, 0, t.width, t.height);
    return { w: t.width, h: t.height, data: Array.from(d.data), css: [c.clientWidth, c.clientHeight] };
  });
}
function at(img, x, y) {
  const sx = Math.round(x * img.w / img.css[0]), sy = Math.round(y * img.h / img.css[1]);
  const i = (sy * img.w + sx) * 4;
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
}
function share(img, x0, y0, x1, y1, test) {
  let n = 0, hit = 0;
  for (let y = y0; y < y1; y += 4)
    for (let x = x0; x < x1; x += 4) {
      n++;
      if (test(at(img, x, y))) hit++;
    }
  return hit / Math.max(n, 1);
}
const yellow = ([r, g, b]) => r > 200 && g > 150 && b < 90;

const scene = (page) => page.evaluate(() => Module.hrScene);
const store = (page, key) => page.evaluate((k) => Module.ccall("hr_store", "number", ["string"], [k]), key);
const speed = (page) => page.evaluate(() => Module.ccall("hr_speed", "number", [], []));
const quality = (page) => page.evaluate(() => Module.ccall("hr_quality", "string", [], []));
const saved_settings = (page) => page.evaluate(() => localStorage.getItem("heavyroute/data/settings.json") || "");
async function shot(page, name) {
  if (process.env.HR_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.HR_WEB_SHOTS, name) });
}
async function rect(page, name) {
  return page.evaluate((n) => {
    const p = Module.ccall("hr_ui_rect", "number", ["string"], [n]);
    if (!p) return null;
    const f = Module.HEAPF32.subarray(p >> 2, (p >> 2) + 4);
    return [f[0], f[1], f[2], f[3]];
  }, name);
}
async function wait_for(page, what, test, ms = 15000) {
  const until = Date.now() + ms;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
// The page's start button, which lies over the middle of the menu's bottom row.
async function press_start(page) {
  await page.waitForSelector("#start", { visible: true, timeout: 10000 });
  await page.click("#start");
  await sleep(300);
}
// The settings panel from the menu's SETTINGS button: inside the canvas, with the quality
// choice and Close a finger high (36 CSS pixels and more); returns the panel's rect.
async function open_settings(page, w, h, where, quality_shown = true) {
  await tap(page, "mainmnau_panel/settings");
  const panel = await wait_for(page, "the settings panel", () => rect(page, "settings/panel"), 5000);
  check(panel[0] >= 0 && panel[1] >= 0 && panel[2] <= w && panel[3] <= h,
        `the settings panel fits the ${where} canvas (${panel.map(Math.round)})`);
  const low = await rect(page, "settings/low"), close = await rect(page, "settings/close");
  const tall = (r, shown) => r && r[3] - r[1] >= 40 && (!shown || r[3] <= panel[3]);
  check(tall(low, quality_shown) && tall(close, true),
        `its quality and close buttons are a finger high${quality_shown ? " and shown" : ""} (${low && (low[3] - low[1]).toFixed(0)}, ${close && (close[3] - close[1]).toFixed(0)} px)`);
  return panel;
}
// A touch at the centre of a named element, as a finger makes it.
async function tap(page, name) {
  const r = await wait_for(page, name, () => rect(page, name));
  await page.touchscreen.tap((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  await sleep(250);
}
async function open_game(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: true, isLandscape: true });
  page.on("pageerror", (e) => console.log("page error:", e.message, e.stack));
  if (process.env.HR_WEB_CONSOLE) page.on("console", (m) => console.log("console:", m.text()));
  await page.goto(url, { waitUntil: "load" });
  return page;
}

async function run(browser, url) {
  // A save from an earlier visit: three pick levels opened (in the store's own format).
  const setup = await browser.newPage();
  await setup.goto(url + "no-such-page", { waitUntil: "load" });
  await setup.evaluate(() => { localStorage.clear(); localStorage.setItem("heavyroute/store.json", '{\n  "levels": 3\n}\n'); });
  await setup.close();

  let page = await open_game(browser, url);
  await wait_for(page, "the first frame", () => page.evaluate(() => window.Module && Module.hrFrames > 0));
  let img = await pixels(page);
  check(await scene(page) === "start", "the start-up scene is up");
  const bg = at(img, 10, 10);
  check(bg[2] > bg[0] && bg[0] < 70 && bg[2] < 90, `the start-up picture's dark backdrop (${bg})`);
  check(share(img, 60, 290, 1220, 420, yellow) > 0.1, "the start-up picture's yellow title");

  await page.click("#start");
  await wait_for(page, "the menu", async () => (await scene(page)) === "mainmanu", 10000);
  await sleep(500);
  img = await pixels(page);
  const play = await rect(page, "mainmnau_panel/play");
  const blue = play && at(img, (play[0] + play[2]) / 2 - 60, (play[1] + play[3]) / 2);
  check(blue && blue[2] > 150 && blue[0] < 120, `the menu's play button is drawn (${blue})`);
  // The garage is drawn behind the menu: lit walls and the ceiling's lamps, not one flat
  // clear colour.
  const walls = share(img, 0, 60, width, 250, ([r, g, b]) => r + g + b > 45);
  const lamps = share(img, 0, 60, width, 250, ([r, g, b]) => r + g + b > 600);
  check(walls > 0.4 && lamps > 0.003, `the menu's garage behind it (lit ${walls.toFixed(2)}, lamps ${lamps.toFixed(3)})`);
  check(await store(page, "coins") === grant, "the first visit's coins");

  // The settings panel by touch: the quality goes to low, the renderer takes it at once
  // and the choice is in the saved data folder.
  check(await quality(page) === "high", "the renderer starts at the high preset");
  await open_settings(page, width, height, "1280x720");
  await shot(page, "settings.png");
  await tap(page, "settings/low");
  await wait_for(page, "the low preset", async () => (await quality(page)) === "low", 3000).catch(() => {});
  check(await quality(page) === "low", "a tap on low sets the renderer's quality");
  check(JSON.parse((await saved_settings(page)) || "{}").quality === "low", "and the choice is kept in local storage");
  await tap(page, "settings/close");
  check(!(await rect(page, "settings/panel")), "Close shuts the panel");
  // F1: the key list over the menu, and F1 again takes it away.
  const before = await pixels(page);
  await page.keyboard.press("F1");
  await sleep(300);
  const listed = await pixels(page);
  await shot(page, "keys.png");
  let changed = 0, n = 0;
  for (let y = 200; y < 520; y += 8)
    for (let x = 300; x < 980; x += 8, n++) if (Math.abs(at(before, x, y)[0] - at(listed, x, y)[0]) > 24) changed++;
  check(changed / n > 0.3, `F1 shows the key list (${(100 * changed / n).toFixed(0)}% of the middle changed)`);
  await page.keyboard.press("F1");
  await sleep(300);

  // RATE US: the deployment's store page in a new tab that cannot reach this page.
  const opened = new Promise((resolve) => browser.once("targetcreated", resolve));
  await tap(page, "rate");
  const tab = await Promise.race([opened, sleep(5000).then(() => null)]);
  check(tab && tab.url().startsWith("https://heavyroute.example/store"), `RATE US opens the store page in a new tab (${tab && tab.url()})`);
  const tab_page = tab && await tab.page();
  if (tab_page) {
    check(await tab_page.evaluate(() => window.opener === null), "without a way back to the game (noopener)");
    await tab_page.close();
  }

  // The garage: the next bus, bought; then pick mode, level 1.
  await tap(page, "mainmnau_panel/play");
  await tap(page, "right1");
  await tap(page, "buy1");
  check(await store(page, "coins") === grant - bus_price, "the bus is bought in the garage");
  await tap(page, "bus_selection_panel/go");
  await tap(page, "mode_panel/pick");
  await tap(page, "pick_level/level1");
  await wait_for(page, "the level", async () => (await scene(page)) === "gameplay", 30000);
  check(true, "pick level 1 starts");
  // The level's advert, closed as a player closes it.
  await sleep(500);
  if (await rect(page, "advert/close")) await tap(page, "advert/close");
  // Past the level's opening: the engine, then the pedal held while the other hand steers.
  await tap(page, "hud/start");
  await sleep(2500);  // the starter turns for two seconds
  const gas = await wait_for(page, "the gas pedal", () => rect(page, "hud/gas"));
  const cdp = await page.createCDPSession();
  const pedal = { x: (gas[0] + gas[2]) / 2, y: (gas[1] + gas[3]) / 2, id: 1 };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [pedal] });
  // The other finger on the steering wheel's rim, turning it a little to the right.
  const wheel = await rect(page, "controls/wheel");
  let fingers = [pedal];
  if (wheel) {
    const cx = (wheel[0] + wheel[2]) / 2, cy = (wheel[1] + wheel[3]) / 2, r = (wheel[3] - wheel[1]) * 0.4;
    fingers = [pedal, { x: cx, y: cy - r, id: 2 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers });
    fingers = [pedal, { x: cx + r * 0.5, y: cy - r * 0.87, id: 2 }];
  }
  let kmh = 0, turned = 0;
  for (let i = 0; i < 40 && (kmh < 5 || (wheel && turned < 0.05)); i++) {
    await sleep(150);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers });
    kmh = await speed(page);
    turned = Math.max(turned, await page.evaluate(() => Module.ccall("hr_steer", "number", [], [])));
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await shot(page, "level.png");
  check(kmh >= 5, `a touch on the pedal moves the bus (${kmh.toFixed(1)} km/h)`);
  check(!!wheel, "the steering wheel is on screen");
  check(turned >= 0.05, `and a second finger turns it meanwhile (steering ${turned.toFixed(2)})`);

  // Tilt steering from the orientation sensor: the STEER button to the tilt scheme, then
  // the phone rolled 20 degrees to the right, as a steering wheel (held in landscape, that
  // is about its short axis: beta, signed by which way the screen is turned).
  for (let i = 0; i < 4 && !(await rect(page, "controls/tilt")); i++) await tap(page, "hud/scheme");
  check(!!(await rect(page, "controls/tilt")), "the STEER button reaches the tilt scheme");
  await page.evaluate(() => {
    const angle = screen.orientation ? screen.orientation.angle : 0;
    const roll = angle === 90 ? { beta: 20, gamma: 0 } : angle === 270 ? { beta: -20, gamma: 0 }
               : angle === 180 ? { beta: 0, gamma: -20 } : { beta: 0, gamma: 20 };
    window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", { alpha: 0, ...roll }));
  });
  await sleep(300);
  const tilt = await page.evaluate(() => Module.ccall("hr_steer", "number", [], []));
  check(tilt > 0.3, `tilting the phone steers (steering ${tilt.toFixed(2)})`);

  // The keyboard with the desktop's bindings (P pauses), and the page losing the focus.
  await page.keyboard.press("KeyP");
  await sleep(300);
  check(!!(await rect(page, "pause/resume")), "the pause key pauses the level");
  await tap(page, "pause/resume");
  check(!(await rect(page, "pause/resume")), "the resume button goes on");
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await sleep(300);
  check(!!(await rect(page, "pause/resume")), "the level pauses when the page loses the focus");

  // A reload: the same coins, bus and opened levels.
  await page.reload({ waitUntil: "load" });
  await wait_for(page, "the menu after the reload", async () =>
    (await page.evaluate(() => window.Module && Module.hrScene)) === "mainmanu", 15000);
  check(await store(page, "coins") === grant - bus_price, "the coins after a reload");
  check(await store(page, "cars") === 1, "the bought bus after a reload");
  check(await store(page, "levels") === 3, "the opened levels after a reload");
  check(await quality(page) === "low", "the quality chosen after a reload");
  await press_start(page);
  await open_settings(page, width, height, "1280x720");
  await tap(page, "settings/close");

  // A second tab of the same site.
  const second = await open_game(browser, url);
  const notice = await wait_for(second, "the second tab's notice", () =>
    second.evaluate(() => { const n = document.getElementById("notice"); return n.style.display === "flex" && n.textContent; }), 5000);
  check(/open in another tab/.test(notice), "a second tab says the game is open elsewhere");
  check(!(await second.evaluate(() => window.Module && Module.hrFrames > 0)), "and runs no game");
  await second.close();

  // An unreadable save: kept aside under a key of its own, the game starts afresh.
  await page.evaluate(() => localStorage.setItem("heavyroute/store.json", "{ not a save"));
  await page.evaluate(() => { Module.hrFrames = 0; });
  await page.goto("about:blank");
  page = await open_game(browser, url);
  await wait_for(page, "the menu after a broken save", async () =>
    (await page.evaluate(() => window.Module && Module.hrScene)) === "mainmanu", 15000);
  const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("heavyroute/store.json.corrupt-"))
    .map((k) => localStorage.getItem(k)));
  check(kept.length === 1 && kept[0] === "{ not a save", "the unreadable save is kept aside under another key");
  check(await store(page, "levels") === 0 && await store(page, "coins") === grant, "and the game starts afresh");

  // A phone held landscape: 780x360 CSS pixels, three device pixels each.
  await page.setViewport({ width: 780, height: 360, deviceScaleFactor: 3, hasTouch: true, isLandscape: true });
  await press_start(page);
  const small = await open_settings(page, 780, 360, "2340x1080", false);
  await shot(page, "settings_phone.png");
  // The quality row is below the fold: a finger drags the panel up by its words.
  const phone = await page.createCDPSession();
  const x = small[0] + 30;
  for (let y = small[3] - 20, i = 0; i < 8; i++, y -= 25) {
    await phone.send("Input.dispatchTouchEvent", { type: i ? "touchMove" : "touchStart", touchPoints: [{ x, y, id: 7 }] });
    await sleep(80);
  }
  await phone.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await sleep(300);
  await shot(page, "settings_phone_scrolled.png");
  const high = await rect(page, "settings/high");
  check(high && high[1] >= small[1] && high[3] <= small[3], `a drag scrolls the quality row into the panel (${high && high.map(Math.round)})`);
  await tap(page, "settings/high");
  check(await quality(page) === "high", "the phone's tap on high sets the quality back");
  await tap(page, "settings/close");
}

const { server, url } = await start_server();
let browser;
try {
  if (!existsSync(chromium)) throw new Error(`no browser at ${chromium}`);
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--window-size=${width},${height}`,
                "--no-first-run", "--no-default-browser-check", "--mute-audio", "--autoplay-policy=user-gesture-required"];
  // Chromium's sandbox cannot start as root (CI's containers); as anyone else it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  await run(browser, url);
} catch (e) {
  check(false, e.message);
} finally {
  if (browser) await browser.close();
  server.kill();
}
console.log(failures ? `${failures} checks failed` : "all checks passed");
process.exit(failures ? 1 : 0);
