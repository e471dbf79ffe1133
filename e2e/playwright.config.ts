import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a downloaded browser. The service under test is usually an ASan build
// on a 2-core machine, so timeouts are generous and workers few.
export default defineConfig({
  testDir: './tests',
  globalSetup: './harness/global-setup.ts',
  workers: Number(process.env.VESSRA_E2E_WORKERS ?? 1),
  fullyParallel: false,
  retries: 0,
  timeout: 180_000,
  expect: { timeout: 20_000 },
  reporter: 'list',
  outputDir: './test-results',
  use: {
    browserName: 'chromium',
    baseURL: process.env.VESSRA_E2E_BASE_URL,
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
