// Contracts end to end: a template written in the editor, a contract for one employee made from
// it, the signing link sent through the outbox and signed in a signed-out browser, the signed PDF;
// and hostile markup in templates, contracts and drafted text that runs nowhere.
import { execFileSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';
import { findLink, waitForMail } from '../harness/outbox';

async function drawSignature(page: Page, label: string): Promise<void> {
  const box = await page.getByRole('img', { name: label }).boundingBox();
  if (!box) throw new Error('no signature surface');
  await page.mouse.move(box.x + 20, box.y + 40);
  await page.mouse.down();
  await page.mouse.move(box.x + 80, box.y + 90, { steps: 8 });
  await page.mouse.move(box.x + 150, box.y + 30, { steps: 8 });
  await page.mouse.up();
}

const XSS = [
  '<script>window.__xss = 1</script>',
  '<img src=x onerror="window.__xss = 2">',
  '<a href="javascript:window.__xss = 3">click</a>',
  '<svg onload="window.__xss = 4"><script>window.__xss = 5</script></svg>',
  '<p onclick="window.__xss = 6" style="x">para</p>',
].join('');

test('write a template, issue a contract from it, sign it signed out, get the signed PDF', async ({
  signedIn,
  service,
  browser,
}) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const employeeEmail = `thandi.${Date.now()}@example.test`;
  const created = await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/employees`,
    {
      first_name: 'Thandi',
      last_name: 'Mokoena',
      email: employeeEmail,
      phone: '0821234567',
      position: 'Bookkeeper',
      department: 'Finance',
      start_date: '2026-04-01',
    },
    token,
  );
  expect(created.success).toBe(true);

  // The template, written in the editor.
  await page.goto('/hr/templates');
  await expect(page.getByRole('heading', { name: 'Templates', level: 1 })).toBeVisible();
  await page.getByRole('tab', { name: 'Contract Templates' }).click();
  await page.getByRole('button', { name: 'New Contract' }).click();
  const editor = page.getByRole('dialog', { name: /Create Contract Template/ });
  await editor.getByRole('button', { name: 'Start Blank →' }).click();
  await editor.getByLabel('Title').fill('Standard employment');
  await editor.getByRole('textbox', { name: 'Body' }).click();
  await page.keyboard.type('Dear [Employee First Name] [Employee Last Name], you start on [Start Date] as [Job Title/Position].');
  await editor.getByRole('button', { name: 'Create Template' }).click();
  await expect(editor).toBeHidden();
  await expect(page.getByRole('row', { name: /Standard employment/ })).toBeVisible();

  // An employer signature, drawn.
  await page.getByRole('button', { name: 'Manage Signatures' }).click();
  const signatures = page.getByRole('dialog', { name: 'Employer Signatures' });
  await signatures.getByLabel('Name *').fill('Sipho Dlamini');
  await signatures.getByLabel('Position').fill('Director');
  await drawSignature(page, 'Employer signature drawing');
  await signatures.getByRole('button', { name: 'Add Signature' }).click();
  await expect(signatures).toBeHidden();
  await page.getByRole('tab', { name: 'Signatures' }).click();
  await expect(page.getByRole('img', { name: 'Signature of Sipho Dlamini' })).toBeVisible();

  // The contract, from the template, for that employee.
  await page.goto('/hr/contracts');
  await page.getByRole('button', { name: 'New Employee Contract' }).click();
  const create = page.getByRole('dialog', { name: /Create Employee Contract/ });
  await create.getByLabel('Select Employee *').selectOption({ label: 'Thandi Mokoena' });
  await create.getByRole('button', { name: 'Next: Choose Method →' }).click();
  await create.getByRole('combobox', { name: 'Template' }).click();
  await page.getByRole('option', { name: /Standard employment/ }).click();
  await create.getByRole('button', { name: 'Continue to Editor →' }).click();
  await expect(create.getByLabel('Contract Title *')).toHaveValue('Standard employment');
  await create.getByRole('button', { name: 'Next: Review →' }).click();
  await expect(create).toContainText('Dear Thandi Mokoena, you start on 1 April 2026 as Bookkeeper.');
  await create.getByRole('button', { name: 'Create Contract' }).click();
  await expect(create).toBeHidden();
  const row = page.getByRole('row', { name: /Standard employment/ });
  await expect(row).toContainText('Thandi Mokoena');

  // Send the signing link.
  await row.getByRole('button', { name: 'Send signing link' }).click();
  const choice = page.getByRole('dialog', {
    name: 'Choose Employer Signature',
  });
  await expect(choice.getByRole('radio')).toBeChecked();
  await choice.getByRole('button', { name: 'Send Link' }).click();
  await expect(page.getByText('Signing link sent')).toBeVisible();
  await expect(row).toContainText('sent');
  const mailed = findLink((await waitForMail(service.dataDir, employeeEmail)).text, '/contracts/sign?token=');
  const mailedToken = String(new URL(mailed).searchParams.get('token'));

  // Once the page is reloaded the link is nobody's to read; "Copy Link" mints a fresh one and
  // the mailed one stops working.
  await page.reload();
  await row.getByRole('button', { name: 'View details' }).click();
  const details = page.getByRole('dialog', { name: /Contract #/ });
  await expect(details).toContainText('A signing link was sent.');
  await expect(details).not.toContainText(mailedToken);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await details.getByRole('button', { name: 'Copy Link' }).click();
  await expect(page.getByText('This is a new link; the one sent earlier no longer works.')).toBeVisible();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  expect(link).toContain('/contracts/sign?token=');
  expect(link).not.toContain(mailedToken);
  await details.getByRole('button', { name: 'Close' }).last().click();

  // Signed out, in another browser.
  const stranger = await browser.newContext();
  const signer = await stranger.newPage();
  await signer.goto(mailed);
  await expect(signer.getByText(/This signing link is not valid/)).toBeVisible();
  await signer.goto(link);
  await expect(signer.getByText('Dear Thandi Mokoena, you start on 1 April 2026 as Bookkeeper.')).toBeVisible();
  const acknowledge = signer.getByRole('button', {
    name: 'Acknowledge Contract',
  });
  await signer.getByRole('checkbox').check();
  await expect(acknowledge).toBeDisabled();
  await drawSignature(signer, 'Signature drawing area');
  await expect(signer.getByText(/Signature captured/)).toBeVisible();
  // "Clear" forgets the drawing with the surface.
  await signer.getByRole('button', { name: 'Clear' }).click();
  await expect(signer.getByText(/Signature captured/)).toHaveCount(0);
  await expect(acknowledge).toBeDisabled();
  await drawSignature(signer, 'Signature drawing area');
  await acknowledge.click();
  await expect(signer.getByText('Contract signed')).toBeVisible();
  await signer.reload();
  const box = signer.getByRole('region', { name: 'Contract Acknowledged' });
  await expect(box).toContainText('Signer: Thandi Mokoena');
  await expect(box.getByRole('img', { name: 'Signature' })).toBeVisible();
  await stranger.close();

  // The contract shows as signed, and its link is spent.
  await page.reload();
  await expect(row).toContainText('signed');
  await expect(row.getByRole('button', { name: 'Download signed PDF' })).toBeVisible();
  const contracts = await service.api.expectOk('GET', `/portfolios/${portfolioId}/contracts`, undefined, token);
  const contractId = (contracts.data as { contracts: { id: number }[] }).contracts[0].id;
  const again = await service.api.call('POST', `/contracts/sign${new URL(link).search}`, {
    contract_id: contractId,
    name: 'Someone Else',
    signature_data_url: 'data:image/png;base64,iVBORw0KGgo=',
  });
  expect(again.status).toBe(409);

  const pdf = await fetch(`${service.api.apiBase}/contracts/${contractId}/pdf?portfolio_id=${portfolioId}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(pdf.status).toBe(200);
  const bytes = Buffer.from(await pdf.arrayBuffer());
  const text = execFileSync('pdftotext', ['-', '-'], {
    input: bytes,
  }).toString();
  expect(text).toContain('Signed by');
  expect(text).toContain('Thandi Mokoena');
  expect(text).toContain('Sipho Dlamini');
  expect(bytes.toString('latin1')).toMatch(/\/Subtype\s*\/Image/);
});

test('hostile markup in templates, contracts and drafted text runs nowhere', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const portfolioId = String(session.portfolio.id);
  const token = session.tokens.access_token;
  const opened: string[] = [];
  page.on('dialog', (dialog) => {
    opened.push(dialog.message());
    void dialog.dismiss();
  });
  const hostileName = '<img src=x onerror="window.__xss=9">';
  const employee = await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/employees`,
    {
      first_name: hostileName,
      last_name: 'X',
      email: `x.${Date.now()}@example.test`,
      phone: '0820000000',
      position: 'Clerk',
      department: 'Ops',
      start_date: '2026-01-05',
    },
    token,
  );
  const employeeId = (employee.data as { employee: { id: number } }).employee.id;
  const template = await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts/templates`,
    { title: 'Hostile', body_html: XSS },
    token,
  );
  const stored = (template.data as { template: { body_html: string } }).template.body_html;
  expect(stored).not.toMatch(/script|onerror|onload|onclick|javascript:|svg|style=/i);
  expect(stored).toContain('para');

  const contract = await service.api.expectOk(
    'POST',
    `/portfolios/${portfolioId}/contracts`,
    { contract_type: 'employee', employee_id: employeeId, title: 'Hostile contract', body_html: XSS },
    token,
  );
  const contractId = (contract.data as { contract: { id: number } }).contract.id;
  const sent = await service.api.expectOk('POST', `/contracts/${contractId}/send?portfolio_id=${portfolioId}`, {}, token);
  const signToken = String((sent.data as { sign_token: string }).sign_token);

  // Stored bodies in the details dialog and the editor.
  await page.goto('/hr/contracts');
  await page
    .getByRole('row', { name: /Hostile contract/ })
    .getByRole('button', { name: 'View details' })
    .click();
  const details = page.getByRole('dialog', { name: /Contract #/ });
  await expect(details).toContainText('para');
  await details.getByRole('button', { name: 'Close' }).last().click();
  await page.goto('/hr/templates');
  await page.getByRole('tab', { name: 'Contract Templates' }).click();
  await page.getByRole('button', { name: 'Edit Hostile' }).click();
  await expect(page.getByRole('textbox', { name: 'Body' })).toContainText('para');

  // Drafted text naming that employee shows the markup as text in the preview.
  await page.goto('/hr/contracts');
  await page.getByRole('button', { name: 'New Employee Contract' }).click();
  const create = page.getByRole('dialog', { name: /Create Employee Contract/ });
  await create.getByLabel('Select Employee *').selectOption(String(employeeId));
  await create.getByRole('button', { name: 'Next: Choose Method →' }).click();
  await create.getByLabel('Contract Type').selectOption('contract');
  await create.getByRole('button', { name: 'Generate with AI' }).click();
  await expect(create.getByLabel('Contract Title *')).toHaveValue(/^Contract - /);
  await create.getByRole('button', { name: 'Next: Review →' }).click();
  await expect(create.getByText(hostileName).first()).toBeVisible();
  expect(await page.evaluate(() => (window as unknown as { __xss?: number }).__xss)).toBeUndefined();

  // The public page.
  const stranger = await browser.newContext();
  const signer = await stranger.newPage();
  signer.on('dialog', (dialog) => {
    opened.push(dialog.message());
    void dialog.dismiss();
  });
  await signer.goto(`/contracts/sign?token=${encodeURIComponent(signToken)}`);
  await expect(signer.getByText('para')).toBeVisible();
  await signer.getByText('click').click();
  expect(await signer.evaluate(() => (window as unknown as { __xss?: number }).__xss)).toBeUndefined();
  await stranger.close();
  expect(opened).toEqual([]);
});
