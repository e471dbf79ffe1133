// Rich documents and their signing end to end: a template with a table, a numbered list and a
// logo survives the editor and reaches the contract's PDF; the employee signs on a phone after
// the window was resized; the signed PDF carries its signing record and keeps its bytes after
// the employer signature is deleted; a signed contract is voided, not deleted.
import { execFileSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

// A 2 × 2 red PNG: the logo.
const LOGO_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);

async function drawSignature(page: Page, label: string): Promise<void> {
  const box = await page.getByRole('img', { name: label }).boundingBox();
  if (!box) throw new Error('no signature surface');
  await page.mouse.move(box.x + 20, box.y + 40);
  await page.mouse.down();
  await page.mouse.move(box.x + 80, box.y + 90, { steps: 8 });
  await page.mouse.move(box.x + 150, box.y + 30, { steps: 8 });
  await page.mouse.up();
}

async function pdfOf(apiBase: string, path: string, token: string): Promise<Buffer> {
  const reply = await fetch(`${apiBase}${path}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(reply.status).toBe(200);
  return Buffer.from(await reply.arrayBuffer());
}

const pdfText = (bytes: Buffer) => execFileSync('pdftotext', ['-layout', '-', '-'], { input: bytes }).toString();

async function addEmployee(service: { api: { expectOk: Function } }, portfolioId: string, token: string, email: string) {
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/employees`,
    {
      first_name: 'Thandi',
      last_name: 'Mokoena',
      email,
      phone: '0821234567',
      position: 'Bookkeeper',
      department: 'Finance',
      start_date: '2026-04-01',
    },
    token,
  );
}

test('a template with a table, a numbered list and a logo survives editing and reaches the contract PDF', async ({
  signedIn,
  service,
}) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  await addEmployee(service, portfolioId, token, `thandi.${Date.now()}@example.test`);

  await page.goto('/hr/templates');
  await page.getByRole('tab', { name: 'Contract Templates' }).click();
  await page.getByRole('button', { name: 'New Contract' }).click();
  const dialog = page.getByRole('dialog', { name: /Create Contract Template/ });
  await dialog.getByRole('button', { name: 'Start Blank →' }).click();
  await dialog.getByLabel('Title').fill('Offer with schedule');
  await dialog.getByLabel('Orientation').selectOption('landscape');
  const body = dialog.getByRole('textbox', { name: 'Body' });
  await body.click();
  // A logo, a heading, numbered clauses and a table, all from the toolbar.
  await dialog.getByLabel('Image file').setInputFiles({
    name: 'logo.png',
    mimeType: 'image/png',
    buffer: LOGO_PNG,
  });
  await expect(body.locator('img')).toHaveCount(1);
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await dialog.getByRole('button', { name: 'Heading 2' }).click();
  await page.keyboard.type('Terms for [Employee First Name]');
  await page.keyboard.press('Enter');
  await dialog.getByRole('button', { name: 'Numbered list' }).click();
  await page.keyboard.type('Working hours');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Annual leave');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await dialog.getByRole('button', { name: 'Insert table' }).click();
  for (const cell of ['Item', 'Value', 'Extra', 'Notice', '30 days']) {
    await page.keyboard.type(cell);
    await page.keyboard.press('Tab');
  }
  await expect(body.locator('ol > li')).toHaveCount(2);
  await expectNoSeriousA11yViolations(page, 'template editor with toolbar');
  await dialog.getByRole('button', { name: 'Create Template' }).click();
  await expect(dialog).toBeHidden();

  // Opened again, the editor shows all of it, and saving keeps it.
  await page.reload();
  await page.getByRole('tab', { name: 'Contract Templates' }).click();
  await page.getByRole('button', { name: 'Edit Offer with schedule' }).click();
  const edit = page.getByRole('dialog', { name: /Edit Contract Template/ });
  const editBody = edit.getByRole('textbox', { name: 'Body' });
  await expect(editBody.locator('img')).toHaveCount(1);
  await expect(editBody.locator('table td')).toHaveCount(6);
  await expect(editBody.locator('h2')).toHaveCSS('font-weight', '700');
  await editBody.locator('h2').click();
  await page.keyboard.press('End');
  await page.keyboard.type(' (draft)');
  await edit.getByRole('button', { name: 'Save Changes' }).click();
  await expect(edit).toBeHidden();
  const templates = await service.api.expectOk('GET', `/portfolios/${portfolioId}/contracts/templates`, undefined, token);
  const stored = JSON.stringify(templates.data);
  for (const kept of ['<table', 'Notice</p></td>', '<ol>', 'data:image/png;base64,', '(draft)']) expect(stored).toContain(kept);

  // A contract from it, typed into in the editor step: the table stays a table.
  await page.goto('/hr/contracts');
  await page.getByRole('button', { name: 'New Employee Contract' }).click();
  const create = page.getByRole('dialog', { name: /Create Employee Contract/ });
  await create.getByLabel('Select Employee *').selectOption({ label: 'Thandi Mokoena' });
  await create.getByRole('button', { name: 'Next: Choose Method →' }).click();
  await create.getByRole('combobox', { name: 'Template' }).click();
  await page.getByRole('option', { name: /Offer with schedule/ }).click();
  await create.getByRole('button', { name: 'Continue to Editor →' }).click();
  const contractBody = create.getByRole('textbox', {
    name: 'Contract Content',
  });
  await contractBody.locator('h2').click();
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  await create.getByRole('button', { name: 'Next: Review →' }).click();
  await expect(create.getByText('Annual leave').last()).toBeVisible();
  await create.getByRole('button', { name: 'Create Contract' }).click();
  await expect(create).toBeHidden();
  await page.reload();
  await expect(page.getByRole('row', { name: /Offer with schedule/ })).toBeVisible();

  const contracts = await service.api.expectOk('GET', `/portfolios/${portfolioId}/contracts`, undefined, token);
  const contract = (
    contracts.data as {
      contracts: { id: number; body_html: string; orientation: string }[];
    }
  ).contracts[0];
  expect(contract.body_html).toMatch(/<td[^>]*><p>30 days<\/p><\/td>/);
  expect(contract.body_html).toContain('Terms for Thandi');
  expect(contract.orientation).toBe('landscape');
  const pdf = await pdfOf(service.api.apiBase, `/contracts/${contract.id}/pdf?unsigned=1&portfolio_id=${portfolioId}`, token);
  const text = pdfText(pdf);
  expect(text).toMatch(/1\.\s+Working hours/);
  expect(text).toMatch(/2\.\s+Annual leave/);
  expect(text).toMatch(/Notice\s+30 days/);
  expect(pdf.toString('latin1')).toMatch(/\/Subtype\s*\/Image/);
  expect(pdf.toString('latin1')).toMatch(/\/MediaBox \[ 0 0 841\.89 595\.28 \]/);
});

test('signed on a phone after a resize, the signed PDF keeps its record and its bytes', async ({
  signedIn,
  service,
  browser,
}) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const email = `thandi.${Date.now()}@example.test`;
  await addEmployee(service, portfolioId, token, email);

  await page.goto('/hr/templates');
  await page.getByRole('tab', { name: 'Contract Templates' }).click();
  await page.getByRole('button', { name: 'Manage Signatures' }).click();
  const signatures = page.getByRole('dialog', { name: 'Employer Signatures' });
  await signatures.getByLabel('Name *').fill('Sipho Dlamini');
  await signatures.getByLabel('Position').fill('Director');
  await drawSignature(page, 'Employer signature drawing');
  await signatures.getByRole('button', { name: 'Add Signature' }).click();
  await expect(signatures).toBeHidden();

  const employees = await service.api.expectOk('GET', `/portfolios/${portfolioId}/employees`, undefined, token);
  const employeeId = (employees.data as { employees: { id: number }[] }).employees[0].id;
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts`,
    {
      employee_id: employeeId,
      title: 'Phone contract',
      body_html: '<h2>Terms</h2><ol><li>Hours</li></ol>',
    },
    token,
  );

  await page.goto('/hr/contracts');
  const row = page.getByRole('row', { name: /Phone contract/ });
  await row.getByRole('button', { name: 'Send signing link' }).click();
  const choice = page.getByRole('dialog', { name: 'Choose Employer Signature' });
  // The test service's public address is this machine's: the sender is told before sending.
  await expect(choice.getByRole('note')).toContainText('cannot open');
  await choice.getByRole('button', { name: 'Send Link' }).click();
  await expect(row).toContainText('sent');
  const link = findLink((await waitForMail(service.dataDir, email)).text, '/contracts/sign?token=');
  expect(new URL(link).hostname).not.toBe('');

  // The employee, signed out, on a 390 × 844 phone.
  const phone = await browser.newContext({
    viewport: { width: 390, height: 844 },
  });
  const signer = await phone.newPage();
  await signer.goto(link);
  await expect(signer.getByRole('heading', { name: 'Terms' })).toBeVisible();
  await expect(signer.locator('.hr-document ol')).toHaveCSS('list-style-type', 'decimal');
  await signer.getByRole('checkbox').check();
  await drawSignature(signer, 'Signature drawing area');
  await expect(signer.getByText(/Signature captured/)).toBeVisible();
  // The address bar collapses, then the phone turns: the stroke stays.
  await signer.setViewportSize({ width: 390, height: 760 });
  await signer.setViewportSize({ width: 844, height: 390 });
  await expect(signer.getByText(/Signature captured/)).toBeVisible();
  const drawnWidth = await signer.getByRole('img', { name: 'Signature drawing area' }).evaluate((c) => c.clientWidth);
  expect(drawnWidth).toBe(560);
  await expectNoSeriousA11yViolations(signer, 'signing page on a phone');
  await signer.getByRole('button', { name: 'Acknowledge Contract' }).click();
  await expect(signer.getByText('Contract signed')).toBeVisible();
  await expect(signer.getByRole('region', { name: 'Contract Acknowledged' })).toContainText('SAST');
  await phone.close();

  // The member sees the signing record; the signed copy carries it.
  await page.reload();
  await expect(row).toContainText('signed');
  await row.getByRole('button', { name: 'View details' }).click();
  const details = page.getByRole('dialog', { name: /Contract #/ });
  const record = details.getByRole('region', { name: 'Signing record' });
  for (const step of ['Sent for signing', 'Viewed', 'Signed']) await expect(record).toContainText(step);
  await expect(record).toContainText('SAST');
  await expectNoSeriousA11yViolations(page, 'contract details with signing record');
  await details.getByRole('button', { name: 'Close' }).last().click();

  const contracts = await service.api.expectOk('GET', `/portfolios/${portfolioId}/contracts`, undefined, token);
  const contractId = (contracts.data as { contracts: { id: number }[] }).contracts[0].id;
  const pdfPath = `/contracts/${contractId}/pdf?portfolio_id=${portfolioId}`;
  const signedCopy = await pdfOf(service.api.apiBase, pdfPath, token);
  const text = pdfText(signedCopy);
  expect(text).toContain('Signing record');
  expect(text).toContain('Sipho Dlamini');
  expect(text).toMatch(/Viewed[\s\S]*Signed/);
  expect(text).toContain('HeadlessChrome');

  // The employer signature deleted: the signed copy is byte for byte the same.
  await page.goto('/hr/templates');
  await page.getByRole('tab', { name: 'Signatures' }).click();
  await page.getByRole('button', { name: 'Delete signature Sipho Dlamini' }).click();
  await page.getByRole('dialog', { name: 'Delete this signature?' }).getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('Signature deleted')).toBeVisible();
  expect((await pdfOf(service.api.apiBase, pdfPath, token)).equals(signedCopy)).toBe(true);

  // Kept, not deleted: voided with a reason, still listed after a reload.
  await page.goto('/hr/contracts');
  await expect(row.getByRole('button', { name: 'Delete' })).toHaveCount(0);
  await row.getByRole('button', { name: 'Void' }).click();
  const voiding = page.getByRole('dialog', { name: 'Void this contract?' });
  await voiding.getByLabel('Reason *').fill('Issued to the wrong branch');
  await voiding.getByRole('button', { name: 'Void Contract' }).click();
  await expect(row).toContainText('voided');
  await page.reload();
  await expect(row).toContainText('voided');
  expect((await pdfOf(service.api.apiBase, pdfPath, token)).equals(signedCopy)).toBe(true);
});

test('edit before sending, remind, and the employer counter-signs after the employee', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const email = `thandi.${Date.now()}@example.test`;
  await addEmployee(service, portfolioId, token, email);
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts/employer-signatures`,
    {
      name: 'Sipho Dlamini',
      position: 'Director',
      is_default: true,
      signature_data_url: `data:image/png;base64,${LOGO_PNG.toString('base64')}`,
    },
    token,
  );
  const employees = await service.api.expectOk('GET', `/portfolios/${portfolioId}/employees`, undefined, token);
  const employeeId = (employees.data as { employees: { id: number }[] }).employees[0].id;
  await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts`,
    { employee_id: employeeId, title: 'Draft terms', body_html: '<p>Hours 08:00 to 17:00</p>' },
    token,
  );

  // Edited before sending.
  await page.goto('/hr/contracts');
  await page
    .getByRole('row', { name: /Draft terms/ })
    .getByRole('button', { name: 'Edit' })
    .click();
  const edit = page.getByRole('dialog', { name: 'Edit Contract' });
  await edit.getByLabel('Title *').fill('Final terms');
  await edit.getByRole('button', { name: 'Save Changes' }).click();
  await expect(edit).toBeHidden();
  await page.reload();
  const row = page.getByRole('row', { name: /Final terms/ });
  await expect(row).toBeVisible();

  // Sent asking for the counter-signature, then reminded: only the newest link works.
  await row.getByRole('button', { name: 'Send signing link' }).click();
  const choice = page.getByRole('dialog', { name: 'Choose Employer Signature' });
  await choice.getByLabel('The employer counter-signs in the app after the employee has signed').check();
  await choice.getByRole('button', { name: 'Send Link' }).click();
  await expect(row).toContainText('sent');
  const first = findLink((await waitForMail(service.dataDir, email)).text, '/contracts/sign?token=');
  await row.getByRole('button', { name: 'Remind' }).click();
  await expect(page.getByText('Reminder sent')).toBeVisible();
  await expect
    .poll(async () => findLink((await waitForMail(service.dataDir, email)).text, '/contracts/sign?token='))
    .not.toBe(first);
  const reminded = findLink((await waitForMail(service.dataDir, email)).text, '/contracts/sign?token=');

  const stranger = await browser.newContext();
  const signer = await stranger.newPage();
  await signer.goto(first);
  await expect(signer.getByText(/This signing link is not valid/)).toBeVisible();
  await signer.goto(reminded);
  await signer.getByRole('checkbox').check();
  await drawSignature(signer, 'Signature drawing area');
  await signer.getByRole('button', { name: 'Acknowledge Contract' }).click();
  await expect(signer.getByText('Contract signed')).toBeVisible();
  await stranger.close();

  // The employer counter-signs in the app; the contract is then complete.
  await page.reload();
  await expect(row).toContainText('awaiting counter-signature');
  await row.getByRole('button', { name: 'Counter-sign' }).click();
  const countersign = page.getByRole('dialog', { name: 'Counter-sign Contract' });
  await expect(countersign.getByRole('radio', { name: /Sipho Dlamini/ })).toBeChecked();
  await expectNoSeriousA11yViolations(page, 'counter-sign dialog');
  await countersign.getByRole('button', { name: 'Counter-sign' }).click();
  await expect(countersign).toBeHidden();
  await page.reload();
  await expect(row).toContainText('signed');
  await expect(row).not.toContainText('awaiting');
  await row.getByRole('button', { name: 'View details' }).click();
  const record = page.getByRole('dialog', { name: /Contract #/ }).getByRole('region', { name: 'Signing record' });
  for (const step of ['Sent for signing', 'Reminder sent', 'Signed', 'Counter-signed by the employer'])
    await expect(record).toContainText(step);
});

test('the employee declines through the link and the employer sees why', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const email = `thandi.${Date.now()}@example.test`;
  await addEmployee(service, portfolioId, token, email);
  const employees = await service.api.expectOk('GET', `/portfolios/${portfolioId}/employees`, undefined, token);
  const employeeId = (employees.data as { employees: { id: number }[] }).employees[0].id;
  const created = await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts`,
    { employee_id: employeeId, title: 'Offer to decline', body_html: '<p>Salary R1</p>' },
    token,
  );
  const contractId = (created.data as { contract: { id: number } }).contract.id;
  await service.api.expectOk('POST', `/contracts/${contractId}/send?portfolio_id=${portfolioId}`, {}, token);
  const link = findLink((await waitForMail(service.dataDir, email)).text, '/contracts/sign?token=');

  const stranger = await browser.newContext();
  const signer = await stranger.newPage();
  await signer.goto(link);
  await signer.getByRole('button', { name: 'Decline' }).click();
  await signer.getByLabel(/Why do you decline/).fill('The salary is wrong');
  await signer.getByRole('button', { name: 'Decline Contract' }).click();
  await expect(signer.getByRole('region', { name: 'Contract Declined' })).toBeVisible();
  await stranger.close();

  await page.goto('/hr/contracts');
  const row = page.getByRole('row', { name: /Offer to decline/ });
  await expect(row).toContainText('declined');
  await expect(row.getByRole('button', { name: 'Send signing link' })).toHaveCount(0);
  await row.getByRole('button', { name: 'View details' }).click();
  const details = page.getByRole('dialog', { name: /Contract #/ });
  await expect(details).toContainText('The salary is wrong');
  await expect(details.getByRole('region', { name: 'Signing record' })).toContainText('Declined');
});
