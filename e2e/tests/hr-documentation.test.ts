// HR documentation end to end: a policy issued from a template to one employee, its
// acknowledgement link followed from the outbox in a signed-out browser, the acknowledgement seen
// in the list after a reload; a written warning and a termination letter with their PDFs, one
// PDF e-mailed, and a deletion that asks first.
import fs from 'node:fs';
import type { Locator, Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { findLink, readOutbox, waitForMail } from '../harness/outbox';
import { sleep } from '../harness/process';

async function rowAction(page: Page, row: Locator, label: string, action: string): Promise<void> {
  await row.getByRole('button', { name: `Actions for ${label}` }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

async function downloadPdf(page: Page, row: Locator, label: string, name: RegExp): Promise<string> {
  const downloading = page.waitForEvent('download');
  await rowAction(page, row, label, 'Download PDF');
  const download = await downloading;
  expect(download.suggestedFilename()).toMatch(name);
  const file = test.info().outputPath(download.suggestedFilename());
  await download.saveAs(file);
  expect(fs.readFileSync(file).subarray(0, 5).toString('latin1')).toBe('%PDF-');
  return file;
}

const mailsTo = (dataDir: string, to: string) =>
  readOutbox(dataDir).filter((m) => (m.headers.to ?? '').toLowerCase().includes(to.toLowerCase()));

test('issue a policy from a template, acknowledge it signed out; warn, terminate, PDFs and e-mail', async ({
  signedIn,
  service,
  browser,
}) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const employeeEmail = `lindiwe.${Date.now()}@example.test`;
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/employees`,
    {
      first_name: 'Lindiwe',
      last_name: 'Khumalo',
      email: employeeEmail,
      phone: '0821234567',
      position: 'Cashier',
      department: 'Sales',
      start_date: '2026-02-01',
    },
    token,
  );
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/policies/templates`,
    { policy_type: 'leave_policy', title: 'Leave policy', body_html: '<p>Annual leave is fifteen working days.</p>' },
    token,
  );

  // ---- A policy from the template ----
  await page.goto('/hr/documentation');
  await expect(page.getByRole('heading', { name: 'Documentation', level: 1 })).toBeVisible();
  await expect(page.getByText('No documents')).toBeVisible();
  await page.getByRole('button', { name: 'New Document' }).click();
  const create = page.getByRole('dialog', { name: /Create Document/ });
  await create.getByLabel('Select Employee *').selectOption({ label: 'Lindiwe Khumalo' });
  await create.getByRole('button', { name: 'Next: Choose Method →' }).click();
  await create.getByRole('combobox', { name: 'Template' }).click();
  await page.getByRole('option', { name: /Leave policy/ }).click();
  await create.getByRole('button', { name: 'Continue to Editor →' }).click();
  await expect(create.getByLabel('Document Title *')).toHaveValue('Leave policy');
  await create.getByRole('button', { name: 'Next: Review →' }).click();
  await expect(create).toContainText('Annual leave is fifteen working days.');
  await expect(create).toContainText('leave_policy');
  await create.getByRole('button', { name: 'Create Document' }).click();
  await expect(create).toBeHidden();
  const policy = page.getByRole('row', { name: /Leave policy/ });
  await expect(policy).toContainText('Lindiwe Khumalo');
  await expect(policy).toContainText('Draft');
  // A template's policy type lands in its category tab as well as "All".
  await page.getByRole('tab', { name: 'Policies' }).click();
  await expect(policy).toBeVisible();
  await page.getByRole('tab', { name: 'Notices' }).click();
  await expect(page.getByText('No notices')).toBeVisible();
  await page.getByRole('tab', { name: 'All' }).click();

  // ---- Its acknowledgement link, followed signed out ----
  await rowAction(page, policy, 'Leave policy', 'Send acknowledgment link');
  await expect(page.getByText('Acknowledgment link sent')).toBeVisible();
  await expect(policy).toContainText('Sent');
  const link = findLink((await waitForMail(service.dataDir, employeeEmail)).text, '/acknowledge?token=');

  const stranger = await browser.newContext();
  const employee = await stranger.newPage();
  await employee.goto(link);
  await expect(employee.getByText('Annual leave is fifteen working days.')).toBeVisible();
  await expect(employee.getByLabel('Your full name')).toHaveValue('Lindiwe Khumalo');
  await expectNoSeriousA11yViolations(employee, 'acknowledgement form (light)');
  await employee.getByRole('button', { name: 'I acknowledge' }).click();
  await expect(employee.getByText(/^Thank you\. Your acknowledgement was recorded on /)).toBeVisible();
  await employee.reload();
  await expect(employee.getByText(/^Thank you\. Your acknowledgement was recorded on /)).toBeVisible();
  await expect(employee.getByRole('button', { name: 'I acknowledge' })).toHaveCount(0);
  await stranger.close();

  await page.reload();
  await expect(policy).toContainText('Acknowledged');
  await expect(policy).toContainText(/\d{1,2}\s\w{3}\s\d{4}/);

  // ---- A written warning ----
  await page.getByRole('tab', { name: 'Warnings' }).click();
  await page.getByRole('button', { name: 'New Warning' }).click();
  const warningDialog = page.getByRole('dialog', { name: 'New Warning' });
  await warningDialog.getByLabel('Employee *').selectOption({ label: 'Lindiwe Khumalo' });
  await expect(warningDialog.getByLabel('Warning Type')).toHaveValue('written');
  await warningDialog.getByLabel('Title *').fill('Late arrival');
  await warningDialog.getByLabel('Description').fill('Arrived after 09:00 on three days in March.');
  await warningDialog.getByRole('button', { name: 'Create Warning' }).click();
  await expect(warningDialog).toBeHidden();
  const warning = page.getByRole('row', { name: /Late arrival/ });
  await expect(warning).toContainText('Written');
  await expect(warning).toContainText('Lindiwe Khumalo');
  await downloadPdf(page, warning, 'Late arrival', /^warning-\d+\.pdf$/);

  // ---- A termination letter ----
  await page.getByRole('tab', { name: 'Terminations' }).click();
  await page.getByRole('button', { name: 'New Termination' }).click();
  const terminationDialog = page.getByRole('dialog', { name: 'New Termination' });
  await terminationDialog.getByLabel('Employee *').selectOption({ label: 'Lindiwe Khumalo' });
  await terminationDialog.getByLabel('Title *').fill('Termination of employment');
  await terminationDialog.getByLabel('Effective Date *').fill('2026-03-31');
  await terminationDialog.getByLabel('Reason').fill('Operational requirements');
  await terminationDialog.getByRole('textbox', { name: 'Termination Letter' }).click();
  await page.keyboard.type('Your employment ends on 31 March 2026.');
  await terminationDialog.getByRole('button', { name: 'Create Termination' }).click();
  await expect(terminationDialog).toBeHidden();
  const termination = page.getByRole('row', { name: /Termination of employment/ });
  await expect(termination).toContainText('Lindiwe Khumalo');
  await expect(termination).toContainText(/31\sMar\s2026/);
  await downloadPdf(page, termination, 'Termination of employment', /^termination-\d+\.pdf$/);

  // ---- The termination letter by e-mail ----
  const before = mailsTo(service.dataDir, employeeEmail).length;
  await rowAction(page, termination, 'Termination of employment', 'Email PDF');
  await expect(page.getByText('PDF emailed')).toBeVisible();
  for (let i = 0; i < 40 && mailsTo(service.dataDir, employeeEmail).length <= before; i += 1) await sleep(250);
  const mailed = mailsTo(service.dataDir, employeeEmail);
  expect(mailed.length).toBe(before + 1);
  expect(fs.readFileSync(mailed[mailed.length - 1].file, 'latin1')).toMatch(/termination-\d+\.pdf/);

  // ---- Deleting asks first ----
  await page.getByRole('tab', { name: 'Warnings' }).click();
  await rowAction(page, warning, 'Late arrival', 'Delete');
  const ask = page.getByRole('dialog', { name: 'Delete this warning?' });
  await ask.getByRole('button', { name: 'Cancel' }).click();
  await expect(warning).toBeVisible();
  await rowAction(page, warning, 'Late arrival', 'Delete');
  await ask.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('No warnings')).toBeVisible();
  await page.reload();
  await page.getByRole('tab', { name: 'Warnings' }).click();
  await expect(page.getByText('No warnings')).toBeVisible();
});
