// Accessibility scans with axe-core inside the page under test.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { expect, type Page } from '@playwright/test';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
// Evaluated through the debugging protocol rather than added as a <script>: the app's content
// security policy (rightly) refuses inline scripts, and the scan must not need that relaxed.
let axeSource: string | undefined;
const BLOCKING = ['serious', 'critical'];
const NODES_SHOWN = 5;

interface AxeNode {
  target: unknown[];
  failureSummary?: string;
  any: Array<{ message: string }>;
}
interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: AxeNode[];
}

/** Waits until no CSS animation or transition runs, so colours are measured at rest. */
async function settle(page: Page): Promise<void> {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
}

/** Runs axe over the whole document and returns the serious and critical violations, one line per element. */
export async function seriousA11yViolations(page: Page): Promise<string[]> {
  await settle(page);
  if (!(await page.evaluate(() => 'axe' in window))) {
    axeSource ??= fs.readFileSync(axeScript, 'utf8');
    await page.evaluate(axeSource);
  }
  const violations = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (context: Document) => Promise<{ violations: unknown[] }> } }).axe;
    return (await axe.run(document)).violations;
  });
  const lines: string[] = [];
  for (const v of violations as AxeViolation[]) {
    if (!v.impact || !BLOCKING.includes(v.impact)) continue;
    for (const node of v.nodes.slice(0, NODES_SHOWN)) {
      const summary = node.any[0]?.message ?? node.failureSummary?.replace(/\s+/g, ' ') ?? v.help;
      lines.push(`${v.id} (${v.impact}) at ${node.target.join(' > ')}: ${summary}`);
    }
    if (v.nodes.length > NODES_SHOWN) lines.push(`${v.id}: ${v.nodes.length - NODES_SHOWN} more elements`);
  }
  return lines;
}

/** Fails (softly, so a scan of many views reports them all) on any serious or critical violation. */
export async function expectNoSeriousA11yViolations(page: Page, where = page.url()): Promise<void> {
  const found = await seriousA11yViolations(page);
  expect.soft(found, `serious accessibility problems on ${where}:\n${found.join('\n')}`).toEqual([]);
}
