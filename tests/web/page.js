// Drives the game's page in the system's chromium for the web tests and
// the benchmark page: touch input aimed at scene objects, screenshots, the
// page's own figures and its console.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const png = require('./png.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    // Root in a container needs --no-sandbox; WebGL runs on the CPU here.
    // Sound only after a gesture, as on a phone.
    args: ['--no-sandbox', '--autoplay-policy=document-user-activation-required', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--no-first-run', '--no-default-browser-check'],
  });
}

// The game's local stand-in services are not running in the tests; the
// browser reports each refused connection to them as a console error.
function isAbsentService(text, url) {
  const service = /(ws|http):\/\/127\.0\.0\.1:87\d\d\//;
  return /ERR_CONNECTION_REFUSED/.test(text) && (service.test(text) || service.test(url || ''));
}

function attach(page, outDir) {
  const errors = [];
  page.on('console', (message) => {
    const text = message.text();
    if (process.env.WEB_TEST_VERBOSE) console.log(`  console.${message.type()}: ${text}`);
    if (message.type() !== 'error') return;
    if (isAbsentService(text, message.location() && message.location().url)) return;
    errors.push(text);
  });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));

  const call = (name, type, arg) =>
    page.evaluate((n, t, a) => (window.Module && Module.calledRun ? Module.ccall(n, t, ['string'], [a]) : null),
                  name, type, arg);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  const game = {
    errors: () => errors.slice(),
    async frames(n) {
      const start = await page.evaluate(() => (window.Module && Module.frameStats ? Module.frameStats.frames : 0));
      await page.waitForFunction((s, k) => Module.frameStats.frames >= s + k, { timeout: 60000, polling: 20 }, start, n);
    },
    // Polls `condition` until it holds; false after `timeout` ms, or an
    // error naming `what` when one is given.
    async waitFor(condition, what, timeout) {
      const end = Date.now() + timeout;
      for (;;) {
        try {
          if (await condition()) return true;
        } catch (e) {
          // the page may be reloading
        }
        if (Date.now() > end) {
          if (what) throw new Error(`timed out waiting for ${what}`);
          return false;
        }
        await sleep(50);
      }
    },
    async active(objectPath) { return (await call('beatstage_active', 'number', objectPath)) === 1; },
    // The object's centre in the page's CSS pixels.
    async locate(objectPath) {
      const answer = await call('beatstage_locate', 'string', objectPath);
      if (!answer) throw new Error(`no scene object at ${objectPath}`);
      const ratio = await page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
      const [x, y] = answer.split(' ').map(Number);
      return { x: x / ratio, y: y / ratio };
    },
    async tap(objectPath) {
      const at = await game.locate(objectPath);
      await page.touchscreen.touchStart(at.x, at.y);
      await game.frames(2);
      await page.touchscreen.touchEnd();
      await game.frames(2);
    },
    // A finger held on `from`, moved to `to` over several frames, lifted there.
    async drag(from, to, steps = 10) {
      const a = await game.locate(from), b = await game.locate(to);
      await page.touchscreen.touchStart(a.x, a.y);
      await game.frames(3);
      for (let i = 1; i <= steps; i++) {
        await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps);
        await game.frames(1);
      }
      await game.frames(2);
      await page.touchscreen.touchEnd();
      await game.frames(2);
    },
    async shot(name) {
      const buffer = await page.screenshot({ type: 'png' });
      fs.writeFileSync(path.join(outDir, `${name}.png`), buffer);
      return png.decode(Buffer.from(buffer));
    },
    suspendAudio: () => page.evaluate(() => Module.SDL2.audioContext.suspend()),
    audioState: () => page.evaluate(() => (window.Module && Module.audioState ? Module.audioState() : 'none')),
    storedWrites: () => page.evaluate(() => (window.Module && Module.storedDataWrites) || 0),
    idle: () => page.evaluate(() => !!(window.Module && Module.storedDataIdle && Module.storedDataIdle())),
    frameCost: () => page.evaluate(() => {
      const s = Module.frameStats;
      return { frames: s.frames, meanMs: s.totalMs / Math.max(1, s.frames), worstMs: s.worstMs,
               recent: s.recent.slice() };
    }),
  };
  return game;
}

module.exports = { launch, attach };
