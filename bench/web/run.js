// The web build's frame cost and download size, measured in headless
// chromium at a phone's size: seven performers playing (the heaviest steady
// stage), then 10 s of frames. Prints one line per figure.
//
// node bench/web/run.js BUILD_WEB [SECONDS]   (scripts/web.sh bench runs it)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const serve = require('../../scripts/web/serve.js');
const web = require('../../tests/web/page.js');

const buildDir = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web'));
const seconds = Number(process.argv[3] || 10);
// The unlocked sounds of the Normal tray, one per performer.
const SOUNDS = [1, 2, 5, 6, 7, 8, 9];

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))]; }

async function main() {
  const server = serve(buildDir, 0, '127.0.0.1');
  await server.ready;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'beatstage-bench-'));
  const browser = await web.launch(profile);
  try {
    const page = await browser.newPage();
    const game = web.attach(page, fs.mkdtempSync(path.join(os.tmpdir(), 'beatstage-bench-shots-')));
    await page.setViewport({ width: 915, height: 412, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
    const started = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?seed=1`);
    await game.waitFor(() => game.active('Canvas/Home/Screen/Normal'), 'the home screen', 60000);
    const loadMs = Date.now() - started;
    const downloads = await page.evaluate(() =>
      performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
        .map((e) => ({ name: e.name.replace(/^.*\//, '').replace(/\?.*$/, ''), transfer: e.transferSize, body: e.decodedBodySize })));
    await game.frames(20);
    await game.tap('Canvas/Home/Screen/Normal');
    await game.waitFor(() => game.active('Canvas/Gameplay/Screen/Tray/Content/TrayButton[1]'), 'the tray', 20000);
    await game.frames(30);
    for (let i = 0; i < SOUNDS.length; i++) {
      await game.drag(`Canvas/Gameplay/Screen/Tray/Content/TrayButton[${SOUNDS[i]}]`,
                      `Canvas/Stage/Performers/Performer ${i + 1}/Hit`);
      await game.frames(5);
    }
    await page.evaluate(() => { const s = Module.frameStats; s.frames = 0; s.totalMs = 0; s.worstMs = 0; s.recent.length = 0; });
    const t0 = Date.now();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const cost = await game.frameCost();
    const elapsed = (Date.now() - t0) / 1000;
    const sorted = cost.recent.slice().sort((a, b) => a - b);
    let total = 0, transferred = 0;
    for (const d of downloads) {
      if (!/^index\.(html|js|wasm|data)$/.test(d.name)) continue;
      total += d.body;
      transferred += d.transfer;
      console.log(`download ${d.name} bytes=${d.body} transferred=${d.transfer}`);
    }
    console.log(`download total bytes=${total} transferred=${transferred} (${(transferred / 1e6).toFixed(2)} MB over the wire)`);
    console.log(`load_to_home ms=${loadMs}`);
    console.log(`frame_cost frames=${cost.frames} fps=${(cost.frames / elapsed).toFixed(1)} mean_ms=${cost.meanMs.toFixed(2)} ` +
                `p50_ms=${percentile(sorted, 0.5).toFixed(2)} p95_ms=${percentile(sorted, 0.95).toFixed(2)} worst_ms=${cost.worstMs.toFixed(2)}`);
    const errors = game.errors();
    if (errors.length) console.log(`console errors: ${errors.length}\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
