// The browser tests: the web build (build-web/site-test) in headless Chromium against the
// native build (build/heavyyard) on the same machine.
//
//   node run.mjs replays [NAME...]   every replay (or those named): native's exit code; end hashes counted
//   node run.mjs picture             a few stills against native's, within a tolerance
//   node run.mjs reload              the store kept across a page reload
//   node run.mjs figures             download size, start to first frame, frames a second
//
// HY_WEB_PAGES: replays played at once (default 2). Exits 1 on any failure.
import { spawnSync } from 'child_process';
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import os from 'os';
import path from 'path';
import zlib from 'zlib';

// puppeteer-core is installed by scripts/web-test into the cache (HY_WEB_NPM), not the repository.
const puppeteer = createRequire(path.join(process.env.HY_WEB_NPM || '.', 'x.js'))('puppeteer-core');
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = path.join(root, 'build-web/site-test');
const native = path.join(root, 'build/heavyyard');
const chromium = process.env.HY_CHROMIUM || findOnPath('chromium') || findOnPath('chromium-browser');
let failures = 0;

function findOnPath(name) {
    for (const d of (process.env.PATH || '').split(':')) {
        const p = path.join(d, name);
        if (fs.existsSync(p)) return p;
    }
    return null;
}

function fail(what) {
    failures++;
    console.log('FAIL ' + what);
}

// A static server for the site, on loopback.
function serve(dir) {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    const srv = http.createServer((q, r) => {
        const rel = decodeURIComponent(new URL(q.url, 'http://x').pathname);
        const f = path.join(dir, path.normalize(rel));
        if (!f.startsWith(dir)) return r.writeHead(403), r.end();
        fs.readFile(f, (e, d) => {
            if (e) return r.writeHead(404), r.end();
            r.writeHead(200, { 'Content-Type': types[path.extname(f)] || 'application/octet-stream' });
            r.end(d);
        });
    });
    return new Promise(ok => srv.listen(0, '127.0.0.1', () => ok(srv)));
}

async function browser() {
    const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
        '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--user-data-dir=' + fs.mkdtempSync(path.join(os.tmpdir(), 'hy-chromium-'))];
    if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium will not start as root otherwise
    return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// Opens the page with a command line; resolves with its printed lines and exit code.
async function runPage(b, base, cmdline, { viewport = { width: 1280, height: 720 }, timeout = 600000, extra } = {}) {
    const p = await b.newPage();
    await p.setViewport(viewport);
    const lines = [];
    p.on('console', m => lines.push(m.text()));
    p.on('pageerror', e => lines.push('pageerror: ' + e.message));
    await p.goto(`${base}/index.html?data=test-data.js&args=${encodeURIComponent(cmdline)}`);
    if (extra) await extra(p);
    let code;
    try {
        await p.waitForFunction('window.hyExitCode !== undefined', { timeout, polling: 100 });
        code = await p.evaluate('window.hyExitCode');
    } catch (e) {
        code = 'timeout';
    }
    return { p, lines, code };
}

const hashOf = lines => (lines.map(l => /^hash ([0-9a-f]+)$/.exec(l)).find(m => m) || [])[1];

function nativeRun(args, env = {}) {
    const r = spawnSync(native, args, { cwd: root, encoding: 'utf8', env: { ...process.env, ...env }, maxBuffer: 1 << 26 });
    return { code: r.status, lines: (r.stdout + r.stderr).split('\n') };
}

async function replays(names) {
    const dir = path.join(root, 'tests/replays');
    const all = [];
    (function walk(d) {
        for (const f of fs.readdirSync(d, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name)))
            if (f.isDirectory()) walk(path.join(d, f.name));
            else if (f.name.endsWith('.replay')) all.push(path.relative(dir, path.join(d, f.name)));
    })(dir);
    const list = names.length ? all.filter(r => names.some(n => r.includes(n))) : all;
    const differs = new Set(fs.readFileSync(path.join(root, 'web/test/differs.txt'), 'utf8').split('\n')
        .map(l => l.trim()).filter(l => l && !l.startsWith('#')));
    const srv = await serve(site);
    const base = `http://127.0.0.1:${srv.address().port}`;
    const b = await browser();
    let matched = 0, next = 0;
    const t0 = Date.now();
    async function worker() {
        while (next < list.length) {
            const r = list[next++];
            const want = +((/\.exit(\d+)\.replay$/.exec(r) || [])[1] || 0);
            const nat = nativeRun(['--headless', '--replay', 'tests/replays/' + r, '--scenes', 'tests/scenes', '--print-hash']);
            const web = await runPage(b, base, `--headless --replay /tests/replays/${r} --scenes /tests/scenes --print-hash`);
            await web.p.close();
            const nh = hashOf(nat.lines), wh = hashOf(web.lines);
            const same = nh === wh;
            if (same) matched++;
            if (differs.has(r)) {
                console.log(`known ${r}: exit ${web.code} in the browser, ${nat.code} native; hash ${wh} / ${nh} (web/test/differs.txt)`);
            } else if (web.code !== want || nat.code !== want) {
                fail(`${r}: exit ${web.code} in the browser, ${nat.code} native, ${want} expected`);
                console.log(web.lines.slice(-8).map(l => '    | ' + l).join('\n'));
            } else if (!same) {
                // Reported, not failed: Bullet's own sinf/cosf (the C library's) can move
                // the last bits of a run whose outcome is the same (docs/web.md).
                console.log(`hash ${r}: ${wh} in the browser, ${nh} native (same outcome)`);
            } else {
                console.log(`ok   ${r} (hash ${wh || 'none'})`);
            }
        }
    }
    await Promise.all(Array.from({ length: +(process.env.HY_WEB_PAGES || 2) }, worker));
    console.log(`replays: ${matched} of ${list.length} end with native's hash; ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    await b.close();
    srv.close();
}

// Pixels of two PNGs compared in the page: the share of pixels whose colour differs by more
// than `step` (of 255) in any channel.
async function compareInPage(p, a, b, step) {
    return p.evaluate(async (a, b, step) => {
        const load = src => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = src; });
        const [ia, ib] = await Promise.all([load(a), load(b)]);
        if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
        const px = i => { const c = document.createElement('canvas'); c.width = i.width; c.height = i.height;
            const g = c.getContext('2d'); g.drawImage(i, 0, 0); return g.getImageData(0, 0, i.width, i.height).data; };
        const da = px(ia), db = px(ib);
        let off = 0, sum = 0;
        for (let k = 0; k < da.length; k += 4) {
            const d = Math.max(Math.abs(da[k] - db[k]), Math.abs(da[k + 1] - db[k + 1]), Math.abs(da[k + 2] - db[k + 2]));
            sum += d;
            if (d > step) off++;
        }
        const n = da.length / 4;
        return { off: off / n, mean: sum / n };
    }, a, b, step);
}

async function picture() {
    // A still after a replay's frame, so both builds show the same state; the menu and a level.
    const stills = [['game_menu.replay', 20], ['levels/oyun_level0.replay', 120], ['oyun_crane_drives.replay', 90]];
    const srv = await serve(site);
    const base = `http://127.0.0.1:${srv.address().port}`;
    const b = await browser();
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'hy-picture-'));
    for (const [r, frames] of stills) {
        const png = path.join(tmp, path.basename(r) + '.png');
        const nat = nativeRun(['--replay', 'tests/replays/' + r, '--scenes', 'tests/scenes', '--screenshot', png,
            '--frames', String(frames), '--size', '640x360', '--mute'], { SDL_VIDEODRIVER: 'offscreen' });
        if (nat.code !== 0 || !fs.existsSync(png)) { fail(`${r}: no native still (${nat.lines.slice(-3).join(' / ')})`); continue; }
        const web = await runPage(b, base, `--replay /tests/replays/${r} --scenes /tests/scenes --screenshot /tmp/still.png ` +
            `--frames ${frames} --size 640x360 --mute`, { viewport: { width: 640, height: 360 } });
        const got = web.code === 0 && await web.p.evaluate(() => {
            try {
                const d = FS.readFile('/tmp/still.png');
                let s = '';
                for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
                return btoa(s);
            } catch (e) { return ''; }
        });
        if (!got) { fail(`${r}: no still in the browser (exit ${web.code}: ${web.lines.slice(-3).join(' / ')})`); await web.p.close(); continue; }
        fs.writeFileSync(png.replace('.png', '.web.png'), Buffer.from(got, 'base64'));
        const cmp = await compareInPage(web.p, 'data:image/png;base64,' + fs.readFileSync(png).toString('base64'),
            'data:image/png;base64,' + got, 24);
        await web.p.close();
        // Two rasterisers (llvmpipe, SwiftShader) differ at edges and in shadow filtering: the
        // picture is the same when few pixels differ visibly and the mean difference is small.
        const ok = cmp.off !== undefined && cmp.off < 0.03 && cmp.mean < 3;
        if (!ok) fail(`${r}: the browser's still differs from native's: ${JSON.stringify(cmp)} (${tmp})`);
        else console.log(`ok   ${r} still: ${(cmp.off * 100).toFixed(2)}% of pixels off by more than 24, mean ${cmp.mean.toFixed(2)}`);
    }
    await b.close();
    srv.close();
}

async function reload() {
    const srv = await serve(site);
    const base = `http://127.0.0.1:${srv.address().port}`;
    const b = await browser();
    const store = '/home/web_user/.local/share/heavyyard';
    // The first visit writes the store (in the game's IndexedDB folder); the page is then
    // reloaded, and the second visit must find what was written.
    const first = await runPage(b, base, `--headless --replay /web-test/store_write.replay --scenes /tests/scenes --data-dir ${store}`);
    // Let the last write reach IndexedDB, as a player's tab would between two taps.
    await first.p.waitForFunction('!window.hyStoreSyncing', { timeout: 10000 }).catch(() => {});
    await first.p.close();
    const second = await runPage(b, base, `--headless --replay /web-test/store_read.replay --scenes /tests/scenes --data-dir ${store}`);
    if (first.code !== 0) fail(`reload: the writing visit exited ${first.code}: ${first.lines.slice(-4).join(' / ')}`);
    else if (second.code !== 0) fail(`reload: the store was not kept: ${second.lines.slice(-4).join(' / ')}`);
    else console.log('ok   reload keeps the store');
    await b.close();
    srv.close();
}

async function figures() {
    const gz = f => zlib.gzipSync(fs.readFileSync(path.join(root, 'build-web/site', f)), { level: 9 }).length;
    const files = ['index.html', 'heavyyard.js', 'heavyyard.wasm', 'heavyyard.data'];
    const total = files.reduce((s, f) => s + gz(f), 0);
    console.log('download (gzipped): ' + files.map(f => `${f} ${(gz(f) / 1e6).toFixed(2)} MB`).join(', ') +
        `; total ${(total / 1e6).toFixed(2)} MB`);
    const srv = await serve(site);
    const base = `http://127.0.0.1:${srv.address().port}`;
    const b = await browser();
    const frames = 240;
    // Native: the time of a longer run less a shorter one's, so start-up cancels out.
    const nativeTime = (n, q) => {
        const t0 = Date.now();
        nativeRun(['--scene', 'oyun', '--frames', String(n), '--size', '1280x720', '--quality', String(q), '--mute'],
            { SDL_VIDEODRIVER: 'offscreen' });
        return (Date.now() - t0) / 1000;
    };
    for (const q of [0, 1]) {
        const nativeFps = frames / (nativeTime(frames + 30, q) - nativeTime(30, q));
        const p = await b.newPage();
        await p.setViewport({ width: 1280, height: 720 });
        const start = Date.now();
        await p.goto(`${base}/index.html?args=${encodeURIComponent(`--scene oyun --frames ${frames} --size 1280x720 --quality ${q} --mute`)}`);
        await p.waitForFunction('typeof Browser !== "undefined" && Browser.mainLoop.currentFrameNumber >= 1', { polling: 'raf', timeout: 300000 });
        const first = Date.now() - start;
        const f0 = await p.evaluate('Browser.mainLoop.currentFrameNumber'), t1 = Date.now();
        await p.waitForFunction('window.hyExitCode !== undefined', { timeout: 600000 });
        const webFps = (frames - f0) / ((Date.now() - t1) / 1000);
        await p.close();
        console.log(`quality ${q}: start to first frame ${first} ms; ${webFps.toFixed(1)} frames a second in Chromium ` +
            `(SwiftShader), ${nativeFps.toFixed(1)} native (llvmpipe), ratio ${(webFps / nativeFps).toFixed(2)}`);
    }
    await b.close();
    srv.close();
}

const [what, ...rest] = process.argv.slice(2);
if (!chromium) { console.log('no chromium on PATH (HY_CHROMIUM names one)'); process.exit(1); }
if (!fs.existsSync(native)) { console.log('no native build at build/heavyyard (scripts/build)'); process.exit(1); }
const tests = { replays: () => replays(rest), picture, reload, figures };
if (!tests[what]) { console.log('usage: node run.mjs replays|picture|reload|figures'); process.exit(2); }
await tests[what]();
process.exit(failures ? 1 : 0);
