// The frame fits the window: from 1 024 px wide up, no view needs the page to scroll sideways
// (wide tables scroll inside themselves).
import { expect, test } from '../harness/fixtures';

const VIEWS = [
  '/dashboard',
  '/clients',
  '/billing',
  '/quotes',
  '/create-invoice',
  '/bookkeeping',
  '/bookkeeping/transactions/batch',
  '/bookkeeping/trial-balance',
  '/bookkeeping/posting-settings',
  '/bookkeeping/audit-trail',
  '/payroll/employees',
  '/payroll/runs',
  '/payroll/certificates',
  '/payroll/settings',
  '/projects',
  '/tasks',
  '/hr/contracts',
  '/reports/revenue',
  '/settings/users',
];

test('no view scrolls sideways at 1 024, 1 200 and 1 280 px', async ({ signedIn }) => {
  test.setTimeout(240_000);
  const { page } = signedIn;
  const overflowing: string[] = [];
  for (const width of [1024, 1200, 1280]) {
    await page.setViewportSize({ width, height: 800 });
    for (const path of VIEWS) {
      await page.goto(path);
      await page.waitForLoadState('networkidle');
      const excess = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      if (excess > 0) overflowing.push(`${path} at ${width} px: ${excess} px too wide`);
    }
  }
  expect(overflowing).toEqual([]);
});

test('at 420 px the user menu stays on screen and opens', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.setViewportSize({ width: 420, height: 800 });
  await page.goto('/dashboard');
  const menu = page.getByRole('button', { name: 'User menu' });
  const box = await menu.boundingBox();
  expect(box).not.toBeNull();
  expect(box!.x + box!.width).toBeLessThanOrEqual(420);
  await menu.click();
  await expect(page.getByRole('menuitem', { name: 'Logout' })).toBeInViewport();
});
