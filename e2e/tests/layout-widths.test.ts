// The frame fits the window: from 1 024 px wide up, no view needs the page to scroll sideways
// (wide tables scroll inside themselves), and a date in a table never breaks over lines.
import type { Page } from '@playwright/test';
import type { ServiceApi } from '../harness/api';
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
  '/tasks?view=list',
  '/timesheets',
  '/hr/contracts',
  '/hr/templates',
  '/hr/documentation',
  '/reports/revenue',
  '/settings/users',
];

const LONG = 'Quarterly maintenance of the irrigation and borehole pumps at the northern farm, with call-outs';

/** Records with dates and long texts in the lists the views show, so their tables have rows to measure. */
async function seed(api: ServiceApi, portfolioId: string | number, token: string): Promise<void> {
  const base = `/portfolios/${portfolioId}`;
  const client = (
    await api.expectOk(
      'POST',
      `${base}/clients`,
      {
        first_name: 'Thandiwe',
        last_name: 'Mokoena-Vilakazi',
        company: `Mokoena Holdings ${LONG}`,
        email: 'thandi@example.test',
      },
      token,
    )
  ).data as { client: { id: number } };
  const lines = [{ description: LONG, quantity: 1, unit_price: '123456.78' }];
  const clientId = client.client.id;
  await api.expectOk(
    'POST',
    `${base}/invoices`,
    { client_id: clientId, issue_date: '2026-12-05', due_date: '2027-01-12', tax_rate: 15, items: lines },
    token,
  );
  await api.expectOk(
    'POST',
    `${base}/quotes`,
    { client_id: clientId, issue_date: '2026-12-01', expiry_date: '2027-03-08', tax_rate: 15, items: lines },
    token,
  );
  const employee = (
    await api.expectOk(
      'POST',
      `${base}/employees`,
      {
        first_name: 'Sipho',
        last_name: 'Dlamini',
        email: 'sipho@example.test',
        phone: '0821234567',
        position: 'Senior maintenance technician and pump specialist',
        department: 'Operations',
        start_date: '2024-01-15',
        salary: 20000,
        status: 'active',
      },
      token,
    )
  ).data as { employee: { id: number } };
  await api.expectOk(
    'POST',
    `${base}/contracts`,
    { employee_id: employee.employee.id, title: `Employment contract: ${LONG}`, body_html: '<p>Terms</p>' },
    token,
  );
  const project = (
    await api.expectOk('POST', `${base}/projects`, { name: `Irrigation ${LONG}`, client_id: clientId, hourly_rate: 450 }, token)
  ).data as { project: { id: number } };
  const task = (
    await api.expectOk(
      'POST',
      `${base}/tasks`,
      { title: `Service the pumps ${LONG}`, project_id: project.project.id, due_date: '2027-01-20' },
      token,
    )
  ).data as { task: { id: number } };
  await api.expectOk(
    'POST',
    `${base}/time-entries`,
    { task_id: task.task.id, hours: '2.5', work_date: '2027-01-01', note: LONG },
    token,
  );
}

/** Cells holding only a date ("05 Mar 2025", optionally with a time) whose text takes more than one line. */
async function brokenDates(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const DATE = /^\d{1,2}\s\p{L}{3,9}\s\d{4}(,\s\d{2}:\d{2})?$/u;
    const broken: string[] = [];
    for (const cell of Array.from(document.querySelectorAll('main td'))) {
      const text = (cell.textContent ?? '').trim();
      if (!DATE.test(text)) continue;
      const range = document.createRange();
      range.selectNodeContents(cell);
      const tops = new Set(Array.from(range.getClientRects(), (r) => Math.round(r.top)).filter((t) => t !== 0));
      if (tops.size > 1) broken.push(`"${text}" on ${tops.size} lines`);
    }
    return broken;
  });
}

test('no view scrolls sideways at 1 024, 1 200 and 1 280 px, and no date in a table wraps', async ({ signedIn, service }) => {
  test.setTimeout(300_000);
  const { page, session } = signedIn;
  await seed(service.api, session.portfolio.id, session.tokens.access_token);
  const overflowing: string[] = [];
  const wrapped: string[] = [];
  let datesSeen = 0;
  for (const width of [1024, 1200, 1280]) {
    await page.setViewportSize({ width, height: 800 });
    for (const path of VIEWS) {
      await page.goto(path);
      await page.waitForLoadState('networkidle');
      const excess = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      if (excess > 0) overflowing.push(`${path} at ${width} px: ${excess} px too wide`);
      for (const line of await brokenDates(page)) wrapped.push(`${path} at ${width} px: ${line}`);
      datesSeen += await page
        .locator('main td')
        .filter({ hasText: /^\s*\d{1,2}\s\p{L}{3}\s\d{4}\s*$/u })
        .count();
    }
  }
  expect(overflowing).toEqual([]);
  expect(wrapped).toEqual([]);
  // The seeded records put dates in the lists: the check above measured something.
  expect(datesSeen).toBeGreaterThan(0);
});

test('a long text in a list is cut short with its whole value in the title, and the table scrolls inside its box', async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  await seed(service.api, session.portfolio.id, session.tokens.access_token);
  await page.setViewportSize({ width: 1024, height: 800 });
  await page.goto('/timesheets');
  const note = page.locator(`main td[data-kind="text"] span[title="${LONG}"]`);
  await expect(note.first()).toBeVisible();
  const clipped = await note.first().evaluate((span) => span.scrollWidth > span.clientWidth);
  expect(clipped).toBe(true);
  const pageExcess = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(pageExcess).toBeLessThanOrEqual(0);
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
