// The payroll returns through the UI: the employer's registration details; an employee without
// an income tax number stops the certificate file, naming them; once fixed, the interim
// certificates are issued again under new numbers and the file and an employee's IRP5 PDF are
// downloaded; the month's UIF declaration, the run's bank payment file and a terminated
// employee's UI-19; all still there after a reload.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

async function download(page: Page, click: () => Promise<void>, name: string): Promise<{ suggested: string; path: string }> {
  const downloading = page.waitForEvent('download');
  await click();
  const file = await downloading;
  const path = test.info().outputPath(name);
  await file.saveAs(path);
  return { suggested: file.suggestedFilename(), path };
}

test('employer details, certificates and their file, UIF declaration, bank file and UI-19', async ({ signedIn, service }) => {
  test.setTimeout(150_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const stamp = Date.now();
  const staff = [
    { number: 'CT-1', first: 'Sipho', last: 'Dlamini', salary: 30000, id: '8501015800088', tax: '0123456782' },
    { number: 'CT-2', first: 'Anna', last: 'Botha', salary: 4000, id: '8001015009087', tax: '' },
  ];
  const ids: Record<string, number> = {};
  for (const s of staff) {
    const made = (await service.api.expectOk(
      'POST',
      `${base}/employees`,
      {
        employee_id: s.number,
        first_name: s.first,
        last_name: s.last,
        email: `${s.number.toLowerCase()}-${stamp}@example.test`,
        phone: '+27 82 555 0101',
        position: 'Cook',
        department: 'Operations',
        start_date: '2025-01-15',
        salary: s.salary,
        id_number: s.id,
        tax_number: s.tax,
      },
      token,
    )) as { data: { employee: { id: number } } };
    ids[s.number] = made.data.employee.id;
  }
  const run = (await service.api.expectOk(
    'POST',
    `${base}/payroll/runs`,
    { pay_period_start: '2026-06-01', pay_period_end: '2026-06-30', payment_date: '2026-06-25' },
    token,
  )) as { data: { run: { id: number } } };
  await service.api.expectOk('POST', `${base}/payroll/runs/${run.data.run.id}/process`, {}, token);
  // June's return declared and paid, so the period's reconciliation agrees with the payslips.
  const declared = (await service.api.expectOk('POST', `${base}/payroll/emp201/2026-06/finalise`, {}, token)) as {
    data: { return: { figures: { payable: string } } };
  };
  await service.api.expectOk(
    'POST',
    `${base}/payroll/emp201/2026-06/payments`,
    { payment_date: '2026-07-07', amount: declared.data.return.figures.payable },
    token,
  );

  // The employer's details, each field checked by the service.
  await page.goto('/payroll/settings');
  await expect(page.getByRole('heading', { name: 'Payroll settings', level: 1 })).toBeVisible();
  await page.getByLabel('PAYE reference').fill('6123456789');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await expect(page.getByText('A PAYE reference number is 10 digits starting with 7').first()).toBeVisible();
  const employer: Record<string, string> = {
    'Trading name': 'Karoo Kitchens',
    'SIC code': '56101',
    'PAYE reference': '7123456789',
    'UIF reference': 'U123456789',
    'Contact name': 'Thandi Mokoena',
    'Contact phone': '021 555 0101',
    'Contact e-mail': 'payroll@karoo.example',
    Street: 'Long Street',
    'Street number': '12',
    Suburb: 'Gardens',
    City: 'Cape Town',
    'Postal code': '8001',
  };
  for (const [label, value] of Object.entries(employer)) await page.getByLabel(label, { exact: true }).fill(value);
  await page.getByRole('button', { name: 'Save settings' }).click();
  await expect(page.getByText('Payroll settings saved')).toBeVisible();
  await page.reload();
  await expect(page.getByLabel('SDL reference')).toHaveValue('L123456789');
  await expect(page.getByLabel('Suburb')).toHaveValue('Gardens');
  await expectNoSeriousA11yViolations(page, 'payroll settings');

  // Bank details for one employee; the other is paid in cash.
  await page.goto('/payroll/employee/CT-1');
  await page.getByRole('button', { name: 'Tax and bank details' }).click();
  let dialog = page.getByRole('dialog');
  await dialog.getByLabel('Account holder').fill('S Dlamini');
  await dialog.getByLabel('Bank', { exact: true }).fill('First Bank');
  await dialog.getByLabel('Branch code').fill('250655');
  await dialog.getByLabel('Account number').fill('62001234567');
  await dialog.getByLabel('Account type').selectOption('current');
  await dialog.getByLabel('City').fill('Cape Town');
  await expectNoSeriousA11yViolations(page, 'tax and bank details');
  await dialog.getByRole('button', { name: 'Save details' }).click();
  await expect(dialog).toBeHidden();
  await page.goto('/payroll/employee/CT-2');
  await page.getByRole('button', { name: 'Tax and bank details' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByLabel('Paid by').selectOption('cash');
  await dialog.getByRole('button', { name: 'Save details' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Paid in cash')).toBeVisible();

  // Certificates for March to August 2026: Anna has no tax number, so the file is refused naming her.
  await page.goto('/payroll/certificates');
  await page.getByLabel('Year of assessment').fill('2027');
  await page.getByLabel('Period').selectOption('interim');
  await page.getByRole('button', { name: 'Generate certificates' }).click();
  const table = page.getByRole('table', { name: 'Certificates' });
  await expect(table.getByRole('row', { name: /Sipho Dlamini/ })).toContainText('IRP5');
  await expect(table.getByRole('row', { name: /Anna Botha/ })).toContainText('IT3(a)');
  const firstNumbers = await table.locator('td .font-mono').allTextContents();
  await page.getByRole('button', { name: 'Download certificate file' }).click();
  await expect(page.getByRole('alert').filter({ hasText: 'Anna Botha has no income tax number' })).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'certificates with problems');

  // Fixed on the employee, then issued again: new numbers, and the file is made.
  await page.goto('/payroll/employee/CT-2');
  await page.getByRole('button', { name: 'Tax and bank details' }).click();
  dialog = page.getByRole('dialog');
  await dialog.getByLabel('Income tax number').fill('9876543217');
  await dialog.getByRole('button', { name: 'Save details' }).click();
  await expect(dialog).toBeHidden();
  await page.goto('/payroll/certificates');
  await page.getByLabel('Year of assessment').fill('2027');
  await page.getByRole('button', { name: 'Generate certificates' }).click();
  await expect(page.getByRole('list', { name: 'Certificate problems' })).toHaveCount(0);
  await expect(table.getByRole('row', { name: /Anna Botha/ })).toBeVisible();
  const newNumbers = await table.locator('td .font-mono').allTextContents();
  expect(newNumbers).toHaveLength(2);
  for (const n of newNumbers) expect(firstNumbers).not.toContain(n);

  const file = await download(
    page,
    () => page.getByRole('button', { name: 'Download certificate file' }).click(),
    'certificates.txt',
  );
  expect(file.suggested).toBe('7123456789_202608_certificates.txt');
  const text = readFileSync(file.path, 'latin1');
  expect(text.startsWith('2010,"Karoo Kitchens",2015,"LIVE",2020,7123456789,')).toBe(true);
  expect(text).toContain('3100,9876543217,');
  expect(text).toMatch(/\r\n6010,3,6020,\d+,6030,[\d.]+,9999\r\n$/);

  const pdf = await download(
    page,
    () => table.getByRole('button', { name: "PDF of Sipho Dlamini's certificate" }).click(),
    'irp5.pdf',
  );
  expect(pdf.suggested).toMatch(/^IRP5-7123456789202708\d{14}\.pdf$/);
  const pdfText = execFileSync('pdftotext', ['-layout', pdf.path, '-'], { encoding: 'utf8' });
  expect(pdfText).toContain('IRP5 employee tax certificate');
  expect(pdfText).toContain('0123456782');

  // The June UIF declaration, named by the UIF reference and the first running number.
  await page.goto('/payroll/uif-declaration');
  await page.getByLabel('Month').fill('2026-06');
  await expectNoSeriousA11yViolations(page, 'UIF declaration');
  const uif = await download(page, () => page.getByRole('button', { name: 'Download UIF declaration' }).click(), 'uif.txt');
  expect(uif.suggested).toBe('U123456789.001');
  const declaration = readFileSync(uif.path, 'latin1');
  expect(declaration).toContain('8000,"UICR",8010,"U1",8015,"E03",8020,"U123456789"');
  expect(declaration).toContain('8310,17712.00,8320,354.24,');

  // Paying the run: the EFT payment in the file, the cash-paid employee listed apart.
  await page.goto('/payroll/runs');
  await page.getByRole('button', { name: 'Pay staff of run PR-0001' }).click();
  dialog = page.getByRole('dialog');
  await expect(dialog.getByRole('table', { name: 'Paid in cash' })).toContainText('Anna Botha');
  await expect(dialog.getByRole('table', { name: 'Paid by EFT' })).toContainText('Sipho Dlamini');
  await expectNoSeriousA11yViolations(page, 'pay staff');
  const bank = await download(page, () => dialog.getByRole('button', { name: 'Download bank file' }).click(), 'bank.csv');
  expect(bank.suggested).toBe('salaries-PR-0001.csv');
  const csv = readFileSync(bank.path, 'utf8').split('\r\n');
  expect(csv[0]).toBe('Recipient name,Account number,Branch code,Account type,Amount,Own reference,Recipient reference');
  expect(csv[1]).toMatch(/^S Dlamini,62001234567,250655,current,\d+\.\d{2},Salaries PR-0001,Salary Jun 2026$/);
  expect(csv).toHaveLength(3);
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();

  // A terminated employee's UI-19.
  await service.api.expectOk(
    'POST',
    `${base}/employees/${ids['CT-1']}/terminate`,
    { last_day_worked: '2026-06-30', reason: 'Resigned to study', uif_status_code: '06' },
    token,
  );
  await page.goto('/payroll/employee/CT-1');
  const ui19 = await download(page, () => page.getByRole('button', { name: 'Download UI-19' }).click(), 'ui19.pdf');
  expect(ui19.suggested).toBe('UI-19-Sipho-Dlamini.pdf');
  const form = execFileSync('pdftotext', ['-layout', ui19.path, '-'], { encoding: 'utf8' });
  for (const expected of ['U123456789', '7123456789', '8501015800088', 'Resigned to study', '2026-06'])
    expect(form).toContain(expected);

  // Still there after a reload, in the dark theme too.
  await page.evaluate(() => window.localStorage.setItem('clickup-theme', 'dark'));
  await page.goto('/payroll/certificates');
  await page.getByLabel('Year of assessment').fill('2027');
  await expect(table.getByRole('row', { name: /Anna Botha/ })).toContainText(newNumbers[0]);
  await expect(table.getByRole('row')).toHaveCount(3);
  await expectNoSeriousA11yViolations(page, 'certificates (dark)');
});
