// The sign-in path inside the real desktop shell (offscreen), driven over its remote-debugging port.
import fs from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { CdpPage, find } from '../harness/cdp';
import { expect, test } from '../harness/fixtures';
import { shellExe } from '../harness/paths';
import { freePort, logTail, sleep, startLogged, stop, waitForHttp, type Started } from '../harness/process';

test.skip(!fs.existsSync(shellExe), `desktop shell not built (${shellExe} is absent)`);

interface ShellRun {
  page: CdpPage;
  shell: Started;
  root: string; // also the shell's TMPDIR
}

// A network namespace of its own (loopback only) cuts the shell off for real. Making one takes root
// (CAP_SYS_ADMIN); without it the offline test relies on what the engine asked for.
const canCutNetwork = spawnSync('unshare', ['-n', 'ip', 'link', 'set', 'lo', 'up'], { stdio: 'ignore' }).status === 0;

// Runs inside the namespace: brings loopback up, relays the service's port (inside) to a Unix socket
// the test serves (outside), the debugging port the other way, then runs the shell. Unix sockets
// named by path are the one way through: the file system is shared, the network is not.
const namespaceLauncher = `
const net = require('node:net');
const { spawn, spawnSync } = require('node:child_process');
const [servicePort, serviceSocket, debugPort, debugSocket, exe] = process.argv.slice(1);
const relay = (listen, target, ready) => net.createServer((inbound) => {
  const outbound = net.connect(target);
  inbound.pipe(outbound).pipe(inbound);
  inbound.on('error', () => outbound.destroy());
  outbound.on('error', () => inbound.destroy());
}).listen(listen, ready);
if (spawnSync('ip', ['link', 'set', 'lo', 'up'], { stdio: 'inherit' }).status !== 0) process.exit(70);
relay({ host: '127.0.0.1', port: Number(servicePort) }, { path: serviceSocket }, () =>
  relay({ path: debugSocket }, { host: '127.0.0.1', port: Number(debugPort) }, () => {
    const shell = spawn(exe, [], { stdio: 'inherit' });
    for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => shell.kill(signal));
    shell.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
  }));
`;

/** A relay from a listening address to a target address, outside the shell's namespace. */
function relayServer(listen: net.ListenOptions, target: net.NetConnectOpts): Promise<net.Server> {
  const server = net.createServer((inbound) => {
    const outbound = net.connect(target);
    inbound.pipe(outbound).pipe(inbound);
    inbound.on('error', () => outbound.destroy());
    outbound.on('error', () => inbound.destroy());
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(listen, () => resolve(server));
  });
}

/**
 * Starts the shell offscreen in a fresh profile, runs the body against its page, and cleans up.
 * Offline, the shell runs in a namespace where only loopback exists, its service address relayed
 * to the real service.
 */
async function withShell(
  apiBase: string,
  extraEnv: NodeJS.ProcessEnv,
  body: (run: ShellRun) => Promise<void>,
  { offline = false } = {},
) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vessra-shell-e2e-'));
  const runtime = path.join(root, 'runtime');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const debugPort = await freePort();
  const debugBase = `http://127.0.0.1:${debugPort}`;
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    // A fresh profile: the shell keeps local storage under the user's data folders.
    HOME: root,
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    XDG_RUNTIME_DIR: runtime,
    TMPDIR: root,
    QT_QPA_PLATFORM: 'offscreen',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    VESSRA_API_BASE_URL: apiBase,
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
    ...extraEnv,
  };
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';

  let shell: Started | undefined;
  let page: CdpPage | undefined;
  const relays: net.Server[] = [];
  try {
    if (offline) {
      const service = new URL(apiBase);
      const serviceSocket = path.join(root, 'service.sock');
      const debugSocket = path.join(root, 'debug.sock');
      relays.push(await relayServer({ path: serviceSocket }, { host: service.hostname, port: Number(service.port) }));
      relays.push(await relayServer({ host: '127.0.0.1', port: debugPort }, { path: debugSocket }));
      const relayed = [service.port, serviceSocket, String(debugPort), debugSocket, shellExe];
      shell = startLogged('unshare', ['-n', process.execPath, '-e', namespaceLauncher, ...relayed], env, path.join(root, 'shell.log'));
    } else {
      shell = startLogged(shellExe, [], env, path.join(root, 'shell.log'));
    }
    await waitForHttp(`${debugBase}/json/version`, shell, 90_000);
    page = await CdpPage.attach(debugBase, 'app://localhost', 60_000);
    await body({ page, shell, root });
  } catch (error) {
    const seen = await page?.evaluate(`location.href + '\\n' + document.body.innerText.slice(0, 800)`).catch(() => '');
    console.log(`page when it failed: ${seen}`);
    if (shell) console.log(`shell log tail:\n${logTail(shell.logFile)}`);
    throw error;
  } finally {
    page?.close();
    if (shell) await stop(shell);
    for (const relay of relays) relay.close();
    if (!process.env.VESSRA_E2E_KEEP) fs.rmSync(root, { recursive: true, force: true });
  }
}

test('sign in inside the desktop shell', async ({ service, registeredUser }) => {
  // A 1366 x 900 screen: the window opens 1200 wide, where the top bar used to push the frame wider.
  const screens = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vessra-screen-')), 'screens.json');
  fs.writeFileSync(
    screens,
    JSON.stringify({ screens: [{ name: 'laptop', x: 0, y: 0, width: 1366, height: 900, logicalDpi: 96, logicalBaseDpi: 96 }] }),
  );
  await withShell(service.api.apiBase, { QT_QPA_PLATFORM: `offscreen:configfile=${screens}` }, async ({ page }) => {
    // Signed out, the guard sends the start page to the sign-in view.
    await page.waitFor(`location.href === 'app://localhost/login'`, 'the sign-in view', 60_000);
    // Inside the shell: the bridge is there and the page talks to the address the shell injected.
    expect(await page.evaluate(`[typeof window.__VESSRA__?.invoke, window.__VESSRA_CONFIG__?.apiBaseUrl]`)).toEqual([
      'function',
      service.api.apiBase,
    ]);
    await page.waitForElement(find.button('Continue with Google (Desktop)'), 'the desktop Google button');

    await page.type(find.placeholder('Enter your email address'), registeredUser.user.email, 'the e-mail field');
    await page.type(find.placeholder('Enter your password'), registeredUser.user.password, 'the password field');
    await page.click(find.button('Sign in'), 'the "Sign in" button');

    // Back where the guard came from: the start page "/", the dashboard.
    await page.waitFor(`location.href === 'app://localhost/'`, 'the dashboard after signing in');
    await page.waitFor(
      `document.querySelector('[data-testid="portfolio-switcher"]')?.textContent.includes(${JSON.stringify(registeredUser.user.companyName)})`,
      'the business in the top bar',
    );
    expect(await page.evaluate(`Boolean(JSON.parse(localStorage.getItem('tokens') ?? '{}').access_token)`)).toBe(true);
    // The signed-in frame fits the 1200 px window: nothing sticks out sideways.
    const widths = await page.evaluate<{ scroll: number; inner: number }>(
      `({ scroll: document.documentElement.scrollWidth, inner: document.documentElement.clientWidth })`,
    );
    expect(widths.scroll).toBeLessThanOrEqual(widths.inner);
  });
});

test('with the network cut, every view renders with its own typeface and icons and asks nothing outside', async ({
  service,
  registeredUser,
}) => {
  if (!canCutNetwork) {
    test.info().annotations.push({ type: 'note', description: 'no network namespace here: only the requests are checked' });
  }
  const serviceOrigin = new URL(service.api.apiBase).origin;
  await withShell(
    service.api.apiBase,
    {},
    async ({ page, shell }) => {
      if (canCutNetwork) {
        // The shell's network is not this machine's: only loopback exists there.
        expect(fs.readlinkSync(`/proc/${shell.child.pid}/ns/net`)).not.toBe(fs.readlinkSync('/proc/self/ns/net'));
      }
      // Everything the page's engine asks for from now on, and what it refused under its policy.
      const requested: string[] = [];
      const open = new Set<string>();
      const refused: string[] = [];
      page.on('Network.requestWillBeSent', ({ requestId, request }) => {
        requested.push(request.url);
        open.add(requestId);
      });
      page.on('Network.loadingFinished', ({ requestId }) => open.delete(requestId));
      page.on('Network.loadingFailed', ({ requestId }) => open.delete(requestId));
      page.on('Log.entryAdded', ({ entry }) => {
        if (/Content Security Policy/.test(entry.text)) refused.push(entry.text);
      });
      await page.send('Network.enable');
      await page.send('Log.enable');
      await page.send('Page.reload', { ignoreCache: true });
      const settled = async (what: string) => {
        for (let quiet = 0; quiet < 3; await sleep(200)) quiet = open.size === 0 ? quiet + 1 : 0;
        await page.waitFor(`document.readyState === 'complete'`, what);
      };

      await page.waitFor(`location.pathname === '/login'`, 'the sign-in view', 60_000);
      await page.type(find.placeholder('Enter your email address'), registeredUser.user.email, 'the e-mail field');
      await page.type(find.placeholder('Enter your password'), registeredUser.user.password, 'the password field');
      await page.click(find.button('Sign in'), 'the "Sign in" button');
      await page.waitFor(`location.pathname === '/'`, 'the dashboard after signing in');

      for (const view of ['/dashboard', '/clients', '/billing', '/bookkeeping', '/payroll', '/projects']) {
        await page.evaluate(`location.assign(${JSON.stringify(view)})`);
        await page.waitFor(`location.pathname === ${JSON.stringify(view)} && document.readyState === 'complete'`, view);
        // The sidebar draws its icons and the view shows something of its own.
        await page.waitFor(`document.querySelector('nav[aria-label="Main"] svg')?.getBoundingClientRect().width > 0`, `icons on ${view}`);
        await page.waitFor(`document.querySelector('main')?.innerText.trim().length > 0`, `the content of ${view}`);
        await settled(view);
        const typeface = await page.evaluate(`document.fonts.ready.then((fonts) => [...fonts].some((face) =>
          face.family.replace(/"/g, '') === 'Stack Sans Headline Variable' && face.status === 'loaded'))`);
        expect(typeface, `the typeface on ${view}`).toBe(true);
      }

      const outside = requested.filter((url) => {
        const { protocol, origin } = new URL(url);
        if (protocol === 'data:' || protocol === 'blob:') return false;
        return !url.startsWith('app://localhost/') && origin !== serviceOrigin;
      });
      expect(outside).toEqual([]);
      // The views were really fetched: the app's own files, its fonts and the service's answers.
      expect(requested.some((url) => /^app:\/\/localhost\/assets\/.*\.woff2$/.test(url))).toBe(true);
      expect(requested.filter((url) => url.startsWith(`${serviceOrigin}/`)).length).toBeGreaterThan(6);
      expect(refused).toEqual([]);

      // The page runs under its policy: connections only to the service, no inline script.
      const policy = await page.evaluate<string>(`document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content`);
      expect(policy).toContain(`connect-src 'self' app://localhost ${serviceOrigin};`);
      const inlineRan = await page.evaluate(`(() => { const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true'; document.head.append(script); return window.__inlineRan === true; })()`);
      expect(inlineRan).toBe(false);
      const blocked = await page.evaluate(`new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective), { once: true });
        fetch('http://127.0.0.1:9/elsewhere').catch(() => {});
      })`);
      expect(blocked).toBe('connect-src');
    },
    { offline: canCutNetwork },
  );
});

test('a stopped service shows a banner until it starts; desktop Google sign-in can be cancelled', async ({ service }) => {
  // The shell talks to a port where nothing listens yet; later a relay to the real service starts there.
  const relayPort = await freePort();
  const target = new URL(service.api.apiBase);
  const apiBase = `http://127.0.0.1:${relayPort}${target.pathname}`;
  const relay = http.createServer((request, response) => {
    const upstream = http.request(
      {
        host: target.hostname,
        port: target.port,
        path: request.url,
        method: request.method,
        headers: request.headers,
      },
      (answer) => {
        response.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(response);
      },
    );
    upstream.on('error', () => response.destroy());
    request.pipe(upstream);
  });
  // The "system browser" does nothing: the user abandoned the tab.
  const env = {
    GOOGLE_CLIENT_ID: 'e2e-client.apps',
    VESSRA_BROWSER: '/bin/true',
  };
  try {
    await withShell(apiBase, env, async ({ page }) => {
      const banner = `document.querySelector('[data-testid="service-status-banner"]')`;
      await page.waitFor(`location.pathname === '/login'`, 'the sign-in view', 60_000);
      await page.waitFor(`${banner}?.textContent.includes('cannot reach its service')`, 'the banner', 30_000);

      // Cancel while the browser is open: the button comes back.
      await page.click(find.button('Continue with Google (Desktop)'), 'the desktop Google button');
      await page.waitForElement(find.button('Opening browser…'), 'the waiting button');
      await page.click(find.button('Cancel'), 'Cancel');
      await page.waitFor(`${find.button('Continue with Google (Desktop)')}?.disabled === false`, 'the button restored');
      expect(await page.evaluate(`document.querySelector('[role="alert"]:not([data-testid])')?.textContent ?? ''`)).toBe('');

      await new Promise<void>((resolve) => relay.listen(relayPort, '127.0.0.1', resolve));
      await page.waitFor(`!${banner}`, 'the banner to clear once the service answers', 30_000);
    });
  } finally {
    relay.close();
  }
});

const hasXvfb = spawnSync('sh', ['-c', 'command -v Xvfb && command -v xwininfo'], { stdio: 'ignore' }).status === 0;

test('under a real display: the exact window title, and documents in their own window print', async () => {
  test.skip(!hasXvfb, 'Xvfb or xwininfo is not installed');
  // With a display the shell prints through dialogs; a document in a window of its own (the payslip,
  // the transactions export) is rendered to a PDF for the system's viewer instead, which used to crash.
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'vessra-viewer-'));
  const opened = path.join(bin, 'opened.txt');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\necho "$1" >> ${JSON.stringify(opened)}\n`, { mode: 0o755 });
  const display = `:${90 + Math.floor(Math.random() * 9)}`;
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1366x768x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  const env = {
    DISPLAY: display,
    QT_QPA_PLATFORM: 'xcb',
    PATH: `${bin}:${process.env.PATH}`,
    ASAN_OPTIONS: 'detect_leaks=0:new_delete_type_mismatch=0',
  };
  const openedFiles = () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').trim().split('\n') : []);
  try {
    await sleep(500);
    await withShell('http://127.0.0.1:9/business-api', env, async ({ page, root }) => {
      await page.waitFor(`document.getElementById('root')?.childElementCount > 0`, 'the front end', 60_000);
      // The window manager sees the title exactly, without the application name Qt can append.
      const windows = spawnSync('xwininfo', ['-root', '-tree', '-display', display], { encoding: 'utf8' }).stdout ?? '';
      expect(windows.match(/"Vessra Beta 1\.0[^"]*"/g) ?? []).toContain('"Vessra Beta 1.0"');
      expect(windows).not.toMatch(/"Vessra Beta 1\.0 \S+ Vessra"/);
      await page.evaluate(`setTimeout(() => { const win = window.open('', '_blank'); win.document.open();
        win.document.write('<!doctype html><title>Payslip</title><h1>Payslip</h1>'); win.document.close();
        win.focus(); win.print(); }, 0)`);
      await expect.poll(openedFiles, { timeout: 30_000 }).toHaveLength(1);
      // The way the transactions export prints: the page's policy runs no inline script in the new window.
      await page.evaluate(`setTimeout(() => { const win = window.open('', '_blank');
        win.document.write('<!doctype html><html><head><title>Transactions</title></head><body><h1>Transactions</h1></body></html>');
        win.document.close(); win.focus(); win.print(); }, 0)`);
      await expect.poll(openedFiles, { timeout: 30_000 }).toHaveLength(2);
      const folder = path.join(root, 'vessra-print');
      expect(openedFiles()).toEqual([`file://${folder}/Payslip.pdf`, `file://${folder}/Transactions.pdf`]);
      expect(fs.readFileSync(path.join(folder, 'Transactions.pdf')).subarray(0, 5).toString()).toBe('%PDF-');
      // The program lives on.
      expect(await page.evaluate('document.visibilityState')).toBe('visible');
    });
  } finally {
    xvfb.kill();
    fs.rmSync(bin, { recursive: true, force: true });
  }
});
