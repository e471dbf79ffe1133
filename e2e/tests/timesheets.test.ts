// Booked time through the timesheet: two tabs book onto one task and both entries count; the
// unbilled time becomes one draft invoice, once; a week the manager locked refuses changes.
// Every outcome is checked again after a reload.
import fs from 'node:fs';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, signInThroughUi, test } from '../harness/fixtures';

async function book(page: Page, task: string, hours: string, note: string) {
  const form = page.getByRole('form', { name: 'Book time' });
  await form.getByLabel('Task').selectOption({ label: task });
  await form.getByLabel('Hours').fill(hours);
  await form.getByLabel('Note').fill(note);
  await form.getByRole('button', { name: 'Add entry' }).click();
  await expect(page.getByRole('table', { name: 'Time entries of the week' }).getByText(note)).toBeVisible();
}

test('time booked from two tabs counts twice, is invoiced once and a locked week refuses edits', async ({
  signedIn,
  service,
  browser,
}) => {
  const { page: tabA, session, user } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const api = (method: string, path: string, body?: unknown) => service.api.expectOk(method, `${base}${path}`, body, token);
  const client = (await api('POST', '/clients', { first_name: 'Thandi', company: 'Acme' })).data as { client: { id: number } };
  const project = (
    await api('POST', '/projects', {
      name: 'Audit',
      client_id: client.client.id,
      hourly_rate: '450.00',
    })
  ).data as { project: { id: number } };
  const task = (
    await api('POST', '/tasks', {
      title: 'Fieldwork',
      project_id: project.project.id,
    })
  ).data as {
    task: { id: number };
  };

  const other = await browser.newContext();
  const tabB = await other.newPage();
  await tabB.goto('/login');
  await signInThroughUi(tabB, user.email, user.password);
  for (const tab of [tabA, tabB]) {
    await tab.goto('/timesheets');
    await expect(tab.getByRole('heading', { name: 'Timesheets', level: 1 })).toBeVisible();
  }
  await book(tabA, 'Fieldwork', '1.5', 'Site visit');
  await book(tabB, 'Fieldwork', '0.75', 'Write-up');
  await other.close();

  await tabA.reload();
  const entries = tabA.getByRole('table', { name: 'Time entries of the week' });
  await expect(entries.getByText('Site visit')).toBeVisible();
  await expect(entries.getByText('Write-up')).toBeVisible();
  await expect(tabA.getByText('Entries (2.25 hours)')).toBeVisible();
  const stored = (await api('GET', `/tasks/${task.task.id}`)).data as {
    task: { actual_hours: number };
  };
  expect(stored.task.actual_hours).toBe(2.25);
  await expectNoSeriousA11yViolations(tabA, 'timesheet with two entries');

  // Both entries become one draft invoice: 2.25 h at R450 = R1 012.50.
  const unbilled = tabA.getByRole('table', { name: 'Unbilled time entries' });
  await unbilled
    .getByLabel(/^Invoice Fieldwork/)
    .first()
    .check();
  await unbilled
    .getByLabel(/^Invoice Fieldwork/)
    .nth(1)
    .check();
  await tabA.getByRole('button', { name: 'Invoice unbilled time' }).click();
  await expect(tabA.getByText(/Draft invoice INV-\d+ for R\s?1[\s,]?012[.,]50 created/)).toBeVisible();
  await expect(tabA.getByText('All booked time has been invoiced')).toBeVisible();
  await tabA.reload();
  await expect(tabA.getByText('All booked time has been invoiced')).toBeVisible();
  await expect(entries.getByText('Billed')).toHaveCount(2);
  // The report by project sets R1 012.50 against the project; its CSV says the same.
  const report = tabA.getByRole('table', { name: 'Booked time report' });
  await expect(report.getByRole('row').filter({ hasText: 'Audit' })).toContainText('2.25');
  const [csv] = await Promise.all([tabA.waitForEvent('download'), tabA.getByRole('button', { name: 'Download CSV' }).click()]);
  expect(csv.suggestedFilename()).toBe('time-by-project.csv');
  const csvText = fs.readFileSync(await csv.path(), 'utf8');
  expect(csvText).toContain('"Audit",2.25,0.00,1012.50,1012.50');
  const listed = (await api('GET', '/time-entries')).data as {
    entries: { id: number }[];
  };
  const again = await service.api.call(
    'POST',
    `${base}/time-entries/invoice`,
    { entry_ids: listed.entries.map((e) => e.id) },
    token,
  );
  expect(again.status).toBe(409);

  // A third entry, then the manager locks the week: no more changes, also after a reload.
  await book(tabA, 'Fieldwork', '1', 'Review notes');
  await expect(entries.getByRole('button', { name: 'Edit entry Fieldwork' })).toBeVisible();
  await tabA.getByRole('button', { name: 'Lock week' }).click();
  await expect(tabA.getByText('This week is locked: its entries can no longer change.')).toBeVisible();
  await tabA.reload();
  await expect(tabA.getByText('This week is locked: its entries can no longer change.')).toBeVisible();
  await expect(entries.getByRole('button', { name: 'Edit entry Fieldwork' })).toHaveCount(0);
  await expect(tabA.getByRole('form', { name: 'Book time' })).toHaveCount(0);
  await expect(entries.getByText('Locked')).toHaveCount(1);
  await expectNoSeriousA11yViolations(tabA, 'locked timesheet');
  const open = (await api('GET', '/time-entries?unbilled=1')).data as {
    entries: { id: number; version: number }[];
  };
  const refused = await service.api.call(
    'PATCH',
    `${base}/time-entries/${open.entries[0].id}`,
    { hours: '2', version: open.entries[0].version },
    token,
  );
  expect(refused.status).toBe(409);
});
