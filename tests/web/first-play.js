// The web build played in headless chromium as a phone would play it:
// 915 x 412 CSS pixels, landscape, touch only. It follows the first-play
// script's steps (Normal, a drop, a second sound, mute, reset, back, Horror),
// checks what the screenshots show, that the stored data survives a reload
// (the tutorial hand does not come back) and that the console shows no
// errors.
//
// node tests/web/first-play.js BUILD_WEB [OUT]   (scripts/web.sh test runs it)
// Screenshots go to OUT (default: BUILD_WEB/../web-test). Exit 0 when every
// check passed, 1 otherwise, 77 when there is no web build to test.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const serve = require('../../scripts/web/serve.js');
const png = require('./png.js');

const SKIPPED = 77;
const buildDir = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web'));
const outDir = path.resolve(process.argv[3] || path.join(buildDir, '../web-test'));

const TRAY = 'Canvas/Gameplay/Screen/Tray/Content/TrayButton';
const PERFORMER = 'Canvas/Stage/Performers/Performer ';

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// Shown panels sit side by side in one container, in the order they were
// first shown; the one over a performer is the one nearest it.
async function panelButton(game, name, performer) {
  let best = null, bestDistance = Infinity;
  for (let k = 1; k <= 7; k++) {
    const button = `Canvas/Stage/Panels/Panel[${k}]/Root/${name}`;
    if (!(await game.active(button))) continue;
    const at = await game.locate(button);
    const distance = Math.abs(at.x - performer.x);
    if (distance < bestDistance) { best = button; bestDistance = distance; }
  }
  return best;
}

// The reference session service on the game's default address, when its
// npm peer is installed and the port is free; null otherwise (the socket
// check is then left out).
async function startSessionService(outFile) {
  const { spawn } = require('child_process');
  const script = path.join(__dirname, '../../tools/session_server/session_server.js');
  const peer = path.join(__dirname, '../../build/test/npm/node_modules/socket.io');
  if (!fs.existsSync(peer)) return null;
  const child = spawn(process.execPath, [script, '--port', '8710', '--out', outFile], { stdio: ['ignore', 'pipe', 'pipe'] });
  const listening = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 10000);
    child.stdout.on('data', (text) => { if (/listening on/.test(text)) { clearTimeout(timer); resolve(true); } });
    child.on('exit', () => { clearTimeout(timer); resolve(false); });
  });
  if (!listening) {
    child.kill();
    return null;
  }
  return child;
}

// A stand-in of the HTTP log service on the game's default address (when the
// port is free) that lets the page read its answers (CORS) and keeps every
// path it was asked for; null when the port is taken.
async function startLogService(requests) {
  const http = require('http');
  const service = http.createServer((request, response) => {
    requests.push(request.url);
    const op = (request.url.split('?')[0].split('/').filter(Boolean).slice(-3)[0]) || '';
    const answer = op === 'session_start' ? { status: 0, message: 'ok', sessionId: 'web-test' } : { status: 0, message: 'ok' };
    response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    response.end(JSON.stringify(answer));
  });
  const listening = await new Promise((resolve) => {
    service.once('error', () => resolve(false));
    service.listen(8700, '127.0.0.1', () => resolve(true));
  });
  return listening ? service : null;
}

async function main() {
  if (!fs.existsSync(path.join(buildDir, 'index.wasm'))) {
    console.log(`skipped: no web build in ${buildDir} (scripts/web.sh builds one)`);
    return SKIPPED;
  }
  let web;
  try {
    web = require('./page.js');
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    console.log('skipped: puppeteer-core is not installed (scripts/web.sh test installs it into build/web-npm)');
    return SKIPPED;
  }
  fs.mkdirSync(outDir, { recursive: true });
  const server = serve(buildDir, 0, '127.0.0.1');
  await server.ready;
  const sessionEvents = path.join(outDir, 'session-events.jsonl');
  fs.rmSync(sessionEvents, { force: true });
  // The game's services live at fixed loopback ports, which every run of the
  // game on this machine shares: the stand-ins start only when asked for
  // (scripts/web.sh test does), not inside a suite that runs other games.
  const withServices = process.env.WEB_TEST_SERVICES === '1';
  const session = withServices ? await startSessionService(sessionEvents) : null;
  const logRequests = [];
  const logService = withServices ? await startLogService(logRequests) : null;
  const url = `http://127.0.0.1:${server.address().port}/index.html?seed=7`;
  // A fresh profile: nothing stored from an earlier run.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'beatstage-web-'));
  const browser = await web.launch(profile);
  try {
    const page = await browser.newPage();
    const game = web.attach(page, outDir);
    await page.setViewport({ width: 915, height: 412, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
    await page.goto(url);
    await game.waitFor(() => game.active('Canvas/Home/Screen/Normal'), 'the home screen', 60000);
    await game.frames(20);
    const home = await game.shot('home');
    const title = png.region(home, 915 / 2, 412 * 0.2, 120);
    check(title.spread > 20, `the home screen is drawn (contrast ${title.spread.toFixed(1)})`);
    // A phone's browser holds the sound back until the first gesture; headless
    // chromium does not, so the page is put in that state by hand.
    await game.suspendAudio();
    check((await game.audioState()) === 'suspended', 'sound waits for the first gesture');

    // A first start asks whether usage data may be shared before anything leaves the page.
    await game.waitFor(() => game.active('Canvas/Popups/DataSharing/Yes'), 'the data-sharing question', 20000);
    await game.frames(30);  // a popup takes no taps while it opens
    await game.tap('Canvas/Popups/DataSharing/Yes');
    check(await game.waitFor(async () => !(await game.active('Canvas/Popups/DataSharing/Yes')), null, 10000),
          'the data-sharing question is answered with a tap');
    await game.frames(10);

    await game.tap('Canvas/Home/Screen/Normal');
    await game.waitFor(() => game.active(`${TRAY}[2]`), 'the tray', 20000);
    await game.frames(30);
    check(await game.waitFor(async () => (await game.audioState()) === 'running', null, 5000),
          'the first tap starts the sound');
    check(await game.active('Canvas/Gameplay/Screen/Hand'), 'a first-time player sees the tutorial hand');
    await game.waitFor(() => game.idle(), null, 5000);
    const stage = await game.shot('stage');
    const button = await game.locate(`${TRAY}[2]`);
    const body5 = await game.locate(`${PERFORMER}5/Body`);

    // Brown, the tray's second sound, onto the fifth performer.
    await game.drag(`${TRAY}[2]`, `${PERFORMER}5/Hit`);
    await game.frames(20);
    const first = await game.shot('first-sound');
    const before = png.region(stage, button.x, button.y, 12), after = png.region(first, button.x, button.y, 12);
    check(after.saturation < before.saturation * 0.6,
          `the sound's tray button is greyed (saturation ${before.saturation.toFixed(0)} -> ${after.saturation.toFixed(0)})`);
    const skin = png.difference(stage, first, body5.x, body5.y, 25);
    check(skin > 6, `the performer takes the sound's skin (change ${skin.toFixed(1)})`);
    check(!(await game.active('Canvas/Gameplay/Screen/Hand')), 'pressing the tray ends the tutorial');

    // Blue (the fifth; the third and fourth start locked) mid-beat, then mute
    // the first performer.
    await game.drag(`${TRAY}[5]`, `${PERFORMER}2/Hit`);
    await game.frames(10);
    const mute = await panelButton(game, 'Sound', body5);
    check(mute !== null, "the performer's panel shows");
    if (mute) {
      const at = await game.locate(mute);
      const unmuted = await game.shot('second-sound');
      await game.tap(mute);
      await game.frames(10);
      const muted = await game.shot('muted');
      const icon = png.difference(unmuted, muted, at.x, at.y, 8);
      check(icon > 10, `the speaker shows the performer muted (change ${icon.toFixed(1)})`);
    }
    await game.frames(60);

    await game.tap('Canvas/Gameplay/Screen/Reset');
    await game.frames(60);
    await game.shot('after-reset');
    await game.tap('Canvas/Gameplay/Screen/Back');
    await game.waitFor(() => game.active('Canvas/Home/Screen/Horror'), 'the home screen again', 10000);
    await game.frames(20);
    await game.tap('Canvas/Home/Screen/Horror');
    await game.waitFor(() => game.active(`${TRAY}[1]`), 'the horror tray', 20000);
    await game.frames(20);
    const horrorStage = await game.shot('horror-stage');
    const body4 = await game.locate(`${PERFORMER}4/Body`);
    await game.drag(`${TRAY}[1]`, `${PERFORMER}4/Hit`);
    await game.frames(20);
    const horror = await game.shot('horror');
    const horrorSkin = png.difference(horrorStage, horror, body4.x, body4.y, 25);
    check(horrorSkin > 6, `a horror sound dresses its performer (change ${horrorSkin.toFixed(1)})`);
    const frameCost = await game.frameCost();
    console.log(`frames ${frameCost.frames}, mean ${frameCost.meanMs.toFixed(2)} ms, worst ${frameCost.worstMs.toFixed(1)} ms`);

    // The tutorial's end was saved at once; after a reload it stays ended.
    check(await game.waitFor(() => game.storedWrites(), null, 5000), 'the stored data reaches IndexedDB');
    await game.waitFor(() => game.idle(), null, 5000);
    await page.reload();
    await game.waitFor(() => game.active('Canvas/Home/Screen/Normal'), 'the home screen after a reload', 60000);
    await game.frames(20);
    check(!(await game.active('Canvas/Popups/DataSharing/Yes')), 'after a reload the stored answer is not asked again');
    await game.tap('Canvas/Home/Screen/Normal');
    await game.waitFor(() => game.active(`${TRAY}[2]`), 'the tray after a reload', 20000);
    await game.frames(40);
    check(!(await game.active('Canvas/Gameplay/Screen/Hand')), 'after a reload the tutorial hand stays away');
    await game.shot('after-reload');

    // Held upright, the phone is asked to turn; sideways again, the game fills it.
    await page.setViewport({ width: 412, height: 915, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
    await game.frames(10);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none'),
          'a portrait phone is asked to turn sideways');
    await page.setViewport({ width: 915, height: 412, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
    await game.frames(10);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none'),
          'in landscape the game shows');

    if (logService) {
      // The log client's GETs went out through the browser's fetch and their answers were read.
      const starts = logRequests.filter((u) => u.includes('/session_start/')).length;
      const plays = logRequests.filter((u) => /\/log\//.test(u) && /play/.test(u)).length;
      check(starts > 0 && plays > 0, `the log client reaches the log service through the browser's fetch ` +
            `(${starts} session start(s), ${plays} "play" event(s) of ${logRequests.length} requests)`);
    }
    if (session) {
      // The socket client went through the browser's WebSocket to the service.
      const lines = fs.existsSync(sessionEvents) ? fs.readFileSync(sessionEvents, 'utf8').trim().split('\n') : [];
      const events = lines.filter(Boolean).map((line) => JSON.parse(line).event);
      check(events.includes('connect') && events.length > 1,
            `the socket client talks to the session service over the browser's WebSocket (${events.join(', ')})`);
    } else {
      console.log('     (the session service is not running here: socket check left out)');
    }

    const errors = game.errors();
    check(errors.length === 0, `no errors in the console${errors.length ? ':\n  ' + errors.join('\n  ') : ''}`);
  } finally {
    await browser.close();
    server.close();
    if (session) session.kill();
    if (logService) logService.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
  console.log(`screenshots in ${outDir}`);
  return failures.length ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => {
  console.error(error);
  process.exit(1);
});
