// The sign-in path inside the real desktop shell (offscreen), driven over its remote-debugging port.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { CdpPage, find } from '../harness/cdp';
import { expect, test } from '../harness/fixtures';
import { shellExe } from '../harness/paths';
import { freePort, logTail, startLogged, stop, waitForHttp, type Started } from '../harness/process';

test.skip(!fs.existsSync(shellExe), `desktop shell not built (${shellExe} is absent)`);

test('sign in inside the desktop shell', async ({ service, registeredUser }) => {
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
    QT_QPA_PLATFORM: 'offscreen',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    VESSRA_API_BASE_URL: service.api.apiBase,
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
  };
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';

  let shell: Started | undefined;
  let page: CdpPage | undefined;
  try {
    shell = startLogged(shellExe, [], env, path.join(root, 'shell.log'));
    await waitForHttp(`${debugBase}/json/version`, shell, 90_000);
    page = await CdpPage.attach(debugBase, 'app://localhost', 60_000);

    // Signed out, the guard sends the start page to the sign-in view.
    await page.waitFor(`location.href === 'app://localhost/login'`, 'the sign-in view', 60_000);
    // Inside the shell: the bridge is there and the page talks to the address the shell injected.
    expect(await page.evaluate(`[typeof window.__VESSRA__?.invoke, window.__VESSRA_CONFIG__?.apiBaseUrl]`))
      .toEqual(['function', service.api.apiBase]);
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
  } catch (error) {
    const seen = await page?.evaluate(`location.href + '\\n' + document.body.innerText.slice(0, 800)`).catch(() => '');
    console.log(`page when it failed: ${seen}`);
    if (shell) console.log(`shell log tail:\n${logTail(shell.logFile)}`);
    throw error;
  } finally {
    page?.close();
    if (shell) await stop(shell);
    if (!process.env.VESSRA_E2E_KEEP) fs.rmSync(root, { recursive: true, force: true });
  }
});
