// Bundles document-entry.ts with the front end's own bundler and times it in Chromium: one warm-up,
// then the median of five runs, printed in milliseconds. Fails unless the report has ten pages.
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, '../../frontend');
const e2e = path.resolve(here, '../../e2e');
const fromFrontend = createRequire(path.join(frontend, 'package.json'));
const fromE2e = createRequire(path.join(e2e, 'package.json'));
const { build } = await import(pathToFileURL(fromFrontend.resolve('rolldown')).href);
const playwright = await import(pathToFileURL(fromE2e.resolve('playwright')).href);
const chromium = playwright.chromium ?? playwright.default.chromium;

const work = mkdtempSync(path.join(tmpdir(), 'vessra-doc-'));
try {
  const file = path.join(work, 'bench.js');
  await build({
    input: path.join(here, 'document-entry.ts'),
    cwd: frontend,
    resolve: { alias: { '@': frontend } },
    external: ['html2canvas', 'canvg', 'dompurify'],
    output: { file, format: 'iife', codeSplitting: false },
    logLevel: 'silent',
  });
  const browser = await chromium.launch({ executablePath: process.env.VESSRA_E2E_CHROMIUM ?? '/usr/bin/chromium' });
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><html><body></body></html>');
    await page.addScriptTag({ content: readFileSync(file, 'utf8') });
    await page.evaluate(() => window.benchReport());
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push(await page.evaluate(() => window.benchReport()));
    if (runs[0].pages < 10) throw new Error(`the bench report has ${runs[0].pages} pages, not ten`);
    const times = runs.map((r) => r.ms).sort((a, b) => a - b);
    process.stdout.write(`${times[2].toFixed(1)}\n`);
  } finally {
    await browser.close();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
