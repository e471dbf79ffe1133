import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a downloaded browser. The service under test is usually an ASan build
// on a 2-core machine, so timeouts are generous. Test files run in parallel workers, each with its
// own service and database (harness/fixtures.ts); VESSRA_E2E_WORKERS sets how many.
export default defineConfig({
  testDir: './tests',
  globalSetup: './harness/global-setup.ts',
  workers: Number(process.env.VESSRA_E2E_WORKERS ?? 2),
  fullyParallel: false,
  retries: 0,
  timeout: 180_000,
  expect: { timeout: 20_000 },
  reporter: 'list',
  outputDir: './test-results',
  use: {
    browserName: 'chromium',
    actionTimeout: 30_000,
    navigationTimeout: 60_000,
    viewport: { width: 1280, height: 800 },
    trace: 'off',
    launchOptions: {
      executablePath: process.env.VESSRA_E2E_CHROMIUM ?? '/usr/bin/chromium',
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ],
    },
  },
});
